#!/usr/bin/env bash
# Runs the README's first GNU parallel recipe, as it stands there, on a folder of
# 120,000 files. find reads a folder of more than 100,000 names in parts: where calls
# of morvex start before it ends, they rewrite files of the folder while it still
# lists it, and it can list the temporary file of a running call, which is gone when
# its turn comes and counts as a failed file. Every file must be converted once, and
# every call must succeed.
# The folder is made in PARENT (default: the temporary folder): the fault showed on
# ext4 and not on tmpfs.
#   big-folder.sh MORVEX README [PARENT]
set -euo pipefail
morvex=$1
readme=$2
work=$(mktemp -d -p "${3:-${TMPDIR:-/tmp}}")
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/readme-recipes.sh"
readme_recipes "$readme"

mkdir -p "$work/bin" "$work/archive"
ln -s "$(realpath "$morvex")" "$work/bin/morvex"
export PATH=$work/bin:$PATH

# Every twentieth file is Windows 1250 and is converted; the rest are plain ASCII,
# which each call reads and leaves as it is.
windows=$'\x9elu\x9dou\xe8k\xfd k\xf9\xf2\n'
utf8=$'\xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd k\xc5\xaf\xc5\x88\n'
files=120000
for ((i = 0; i < files; i++)); do
  if ((i % 20 == 0)); then
    printf '%s' "$windows" > "$work/archive/f$i.txt"
  else
    printf 'x\n' > "$work/archive/f$i.txt"
  fi
done

status=0
(cd "$work" && bash -o pipefail -c "${recipes[0]}") 2>"$work/err" || status=$?
if ((status != 0)) || grep -qv 'selhalo 0$' "$work/err"; then
  echo "the recipe failed (status $status):"
  grep -v 'selhalo 0$' "$work/err" | head -n 20
  exit 1
fi
# Each converted file holds the one line in UTF-8.
converted=()
for ((i = 0; i < files; i += 20)); do converted+=("$work/archive/f$i.txt"); done
[[ $(cat "${converted[@]}" | sort | uniq -c) == "$(printf '%7d %s' $((files / 20)) "$utf8")" ]] ||
  { echo "not every Windows 1250 file was converted"; exit 1; }
left=$(find "$work/archive" -name '.*' | head -n 5)
[[ -z $left ]] || { echo "temporary files left:"; echo "$left"; exit 1; }
echo "the README's first recipe converts a folder of $files files, each once"
