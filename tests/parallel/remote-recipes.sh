#!/usr/bin/env bash
# Runs the README's GNU parallel recipes as they stand there, over names with spaces,
# [ ], *, ? and bytes that are no UTF-8, against a private ssh server on 127.0.0.1
# that stands in for the machines "server1" and "server2". The server (dropbear) runs
# in a mount namespace of its own, where root's home is a scratch folder holding the
# key: nothing of this machine's ssh set-up is read or changed.
#   remote-recipes.sh MORVEX README
# Exits 77 (skipped) where that cannot be done: logging in as root takes root.
set -euo pipefail
morvex=$1
readme=$2
work=$(mktemp -d)
server=
cleanup() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if [[ $(id -u) != 0 ]] || ! unshare --mount true 2>/dev/null; then
  echo "SKIP: a private ssh server for root needs root and a mount namespace"; exit 77
fi

# The programs every job finds: morvex, and ssh with this test's own configuration.
mkdir -p "$work/bin" "$work/home/.ssh"
ln -s "$(realpath "$morvex")" "$work/bin/morvex"
printf '#!/bin/sh\nexec /usr/bin/ssh -F "%s/ssh_config" "$@"\n' "$work" > "$work/bin/ssh"
chmod +x "$work/bin/ssh"
export PATH=$work/bin:$PATH
# The remote shell (bash, reading ~/.bashrc when started by an ssh server) finds them too.
printf 'export PATH="%s"\n' "$PATH" > "$work/home/.bashrc"
ssh-keygen -q -t ed25519 -N '' -f "$work/client_key"
cp "$work/client_key.pub" "$work/home/.ssh/authorized_keys"
chmod 700 "$work/home" "$work/home/.ssh"
dropbearkey -t ed25519 -f "$work/host_key" >/dev/null 2>&1

# A free port: the server says at once when its port is taken.
for port in $(shuf -i 20000-60000 -n 20); do
  cat > "$work/ssh_config" <<CONFIG
Host server1 server2
  HostName 127.0.0.1
  Port $port
  User root
  IdentityFile $work/client_key
  IdentitiesOnly yes
  BatchMode yes
  StrictHostKeyChecking no
  UserKnownHostsFile /dev/null
  LogLevel ERROR
CONFIG
  unshare --mount --propagation private sh -c \
    'mount --bind "$1" /root && exec dropbear -F -E -s -m -p "127.0.0.1:$2" -r "$3" -P "$4"' \
    sh "$work/home" "$port" "$work/host_key" "$work/dropbear.pid" 2>"$work/server.log" &
  server=$!
  for _ in $(seq 50); do
    ssh server1 true 2>/dev/null && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  ssh server1 true 2>/dev/null && break
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=
done
[[ -n $server ]] || { echo "the ssh server did not start:"; cat "$work/server.log"; exit 1; }

# The recipes, as the README has them.
source "$(dirname "$0")/readme-recipes.sh"
readme_recipes "$readme"

names=('plain.txt' 'x y.txt' 'c[1].txt' 'c1.txt' 'star*.txt' 'q?.txt' $'\xe9\xe8.txt')
windows=$'\x9elu\x9dou\xe8k\xfd k\xf9\xf2\n'
utf8=$'\xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd k\xc5\xaf\xc5\x88\n'
fill() { # folder: every name, in Windows 1250, in the folder and a subfolder
  mkdir -p "$1/sub folder"
  for name in "${names[@]}"; do
    printf '%s' "$windows" > "$1/$name"
    printf '%s' "$windows" > "$1/sub folder/$name"
  done
}
check() { # folder suffix: every name converted into FILE+suffix
  for name in "${names[@]}"; do
    for file in "$1/$name" "$1/sub folder/$name"; do
      [[ $(cat "$file$2") == "${utf8%$'\n'}" ]] || fail "not converted: $file$2"
    done
  done
}
run() { # recipe: runs it in $work; its status
  (cd "$work" && bash -o pipefail -c "$1")
}
fail() { # message: says it, with each recipe's status and errors and the server's log
  echo "$1"
  for i in 0 1 2; do
    echo "-- recipe $((i + 1)): status ${statuses[i]:-not run}"
    cat "$work/err$i" 2>/dev/null || true
  done
  echo "-- the server's log"
  cat "$work/server.log"
  exit 1
}

# 1. Here, on every core; 2. over ssh on a shared archive; 3. a file at a time through
# ssh. Then each again with a file that morvex refuses: the status must show it.
shared=${recipes[1]//\/srv\/archive/$work/srv/archive}
shared=${shared//8\//2\/}
# dropbear drops a sixth connection from one address that has not logged in yet, and
# here both servers are one address: four jobs at a time, not sixteen.
filter=${recipes[2]//-j16/-j4}
[[ $filter != "${recipes[2]}" ]] || { echo "the filter recipe has no -j16 to lower"; exit 1; }
for round in good refused; do
  rm -rf "$work/archive" "$work/srv" "$work/texts"
  fill "$work/archive"
  fill "$work/srv/archive"
  fill "$work/texts"
  if [[ $round == refused ]]; then
    for folder in archive srv/archive texts; do
      printf '\x80\x81\n' > "$work/$folder/odd.txt" # bytes of no encoding found
    done
  fi
  statuses=()
  for recipe in "${recipes[0]}" "$shared" "$filter"; do
    status=0; run "$recipe" 2>"$work/err${#statuses[@]}" || status=$?
    statuses+=("$status")
  done
  if [[ $round == good ]]; then
    for s in "${statuses[@]}"; do
      [[ $s == 0 ]] || fail "a recipe failed"
    done
    check "$work/archive" ""
    check "$work/srv/archive" ""
    check "$work/texts" ".utf8"
    [[ -z $(find "$work/texts" -name '*.part') ]] || fail "a .part file stayed"
  else
    for s in "${statuses[@]}"; do
      [[ $s != 0 ]] || fail "a refused file left the status 0"
    done
    check "$work/archive" ""
    check "$work/srv/archive" ""
    grep -q 'odd.txt": kódování nenalezeno' "$work/err1" || fail "the refusal was not reported"
  fi
done
echo "the README's parallel recipes convert every name, here and over ssh"
