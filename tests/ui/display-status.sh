#!/usr/bin/env bash
# The three-parameter run on a screen (Xvfb) exits with the same status as offscreen:
# 0 converted, 1 a file could not be read or written, 2 refused. A message box it
# shows first is answered as a user would.
#   display-status.sh MORVEX32
set -euo pipefail
morvex32=$1
work=$(mktemp -d)
xvfb=
cleanup() {
  [[ -z $xvfb ]] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A display Xvfb chooses itself: never one another test is starting at the same moment.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "no Xvfb"; exit 1; }
display=$(head -1 "$work/display")
export DISPLAY=:$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work
# The help page an unknown code opens goes to a stand-in that only notes it.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "$@" >> "%s/opened"\n' "$work" > "$work/bin/xdg-open"
printf '#!/bin/sh\necho firefox-esr.desktop\n' > "$work/bin/xdg-mime"
chmod +x "$work/bin/xdg-open" "$work/bin/xdg-mime"
export PATH=$work/bin:$PATH

printf '\xe1\x9a' > "$work/in.txt"
# Answers the program as a user would: OK in each message box; after a failure, when
# the window stays open for interactive use, Ctrl+X ("Konec") from outside the panes.
answer() {
  local round window
  for round in $(seq 40); do
    sleep 0.5
    for window in $(xdotool search --onlyvisible --class morvex32 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$window")"
      if ((HEIGHT < 300)); then # a message box: its button sits at the lower right
        xdotool mousemove $((X + WIDTH - 50)) $((Y + HEIGHT - 25)) click 1
      elif ((round % 6 == 0)); then # the window's lower margin, then Konec
        xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 4)) click 1 key ctrl+x
      fi
    done 2>/dev/null || true
  done
}
status_of() { # code target: the run's status
  answer &
  local presser=$! status=0
  timeout 30 "$morvex32" "$work/in.txt" "$2" "$1" || status=$?
  kill "$presser" 2>/dev/null || true
  wait "$presser" 2>/dev/null || true
  echo "$status"
}
check() { # expected code target
  local got
  got=$(status_of "$2" "$3")
  [[ $got == "$1" ]] || { echo "$2 into $3: status $got, not $1"; exit 1; }
}
check 0 WL "$work/out.txt"
[[ $(od -An -tx1 "$work/out.txt" | tr -d ' ') == a0e7 ]] || { echo "wrong conversion"; exit 1; }
check 2 XX "$work/out2.txt"              # unknown code: the help page opens
check 2 WL "$work/in.txt"                # the target is the source: a box first
check 1 WL "$work/no/such/folder/out"    # cannot be written: an error box first
echo "the three-parameter run on a screen exits 0, 2, 2, 1 as offscreen"
