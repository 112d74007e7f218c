#!/usr/bin/env bash
# Power cuts during and after `morvex -i`, on a real ext4 file system: a folder of
# files on a loop-mounted image is converted in place, and copies of the image taken
# at several moments stand for the disk as a power cut would leave it. Each copy is
# repaired as a boot would (e2fsck -fy) and mounted read-only; every name must then
# hold its old text or its whole new one, never nothing or a mix, and every backup
# the original.
#
#   crash-snapshots.sh MORVEX [FILES]
# Exits 77 (skipped) where loop mounts are not allowed. CRASH_MOUNT_OPTIONS (default
# commit=1, a journal commit every second) and CRASH_MOMENTS (seconds after the start)
# change the file system and the moments, e.g. "defaults" and "0.5 2 6 10 35" for
# ext4 as mounted by default.
set -euo pipefail
morvex=$1
files=${2:-2000}

if [[ $(id -u) -ne 0 ]] || ! command -v mkfs.ext4 >/dev/null || [[ ! -e /dev/loop-control ]]; then
  echo "skipped: loop mounts need root, mkfs.ext4 and /dev/loop-control"
  exit 77
fi

work=$(mktemp -d)
mounted=()
cleanup() {
  for m in "${mounted[@]}"; do umount "$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Each file its own text of about 4 KB: numbered lines of Czech letters, in Windows
# 1250 (old) and in UTF-8 (new), written by one awk.
mkdir "$work/old" "$work/new"
awk -v files="$files" -v old="$work/old" -v new="$work/new" 'BEGIN {
  w = sprintf("%clu%cou%ck%c k%c%c", 142, 157, 232, 253, 249, 242)
  u = sprintf("%c%clu%c%cou%c%ck%c%c k%c%c%c%c", 197, 189, 197, 165, 196, 141, 195, 189, 197, 175, 197, 136)
  for (i = 0; i < files; i++) {
    for (j = 0; j < 200; j++) {
      printf "%d %s %d\n", i, w, j > (old "/t" i ".txt")
      printf "%d %s %d\n", i, u, j > (new "/t" i ".txt")
    }
    close(old "/t" i ".txt"); close(new "/t" i ".txt")
  }
}'
cmp -s <(iconv -f CP1250 -t UTF-8 "$work/old/t7.txt") "$work/new/t7.txt" ||
  { echo "FAIL: the expected texts disagree with iconv"; exit 1; }
(cd "$work/old" && md5sum -- *.txt) > "$work/old.sums"
(cd "$work/new" && md5sum -- *.txt) > "$work/new.sums"

failures=0

# check_copy COPY LABEL WANT FOLDER COUNT: repairs and mounts a copy of the disk and
# checks the first COUNT names of FOLDER in it: each holds its old text or its whole
# new one (WANT=new: its new one), and each backup the original.
check_copy() {
  local copy=$1 label=$2 want=$3 folder=$4 count=$5
  e2fsck -fy "$copy" >/dev/null 2>&1 || true
  local m=$work/m
  mkdir -p "$m"
  if ! mount -o loop,ro,noload "$copy" "$m" 2>/dev/null; then
    echo "FAIL $label: the copy does not mount after e2fsck"
    failures=$((failures + 1))
    rm -f "$copy"
    return
  fi
  mounted+=("$m")
  local old new bad
  read -r old new bad < <(
    (cd "$m/$folder" && md5sum -- * 2>/dev/null) |
      awk -v files="$count" -v at="$label" '
        FILENAME ~ /old.sums$/ { old[$2] = $1; next }
        FILENAME ~ /new.sums$/ { new[$2] = $1; next }
        { sum[$2] = $1 }
        END {
          for (i = 0; i < files; i++) {
            name = "t" i ".txt"; backup = "t" i ".txt.bak"
            if (backup in sum && sum[backup] != old[name]) { bad++; print at ": " backup " is not the original" > "/dev/stderr" }
            if (!(name in sum)) { bad++; if (bad < 5) print at ": " name " is missing" > "/dev/stderr" }
            else if (sum[name] == old[name]) o++
            else if (sum[name] == new[name]) n++
            else { bad++; if (bad < 5) print at ": " name " holds neither text" > "/dev/stderr" }
          }
          print o + 0, n + 0, bad + 0
        }' "$work/old.sums" "$work/new.sums" -)
  echo "$label: $old old, $new new, $bad empty, missing or mixed"
  failures=$((failures + bad))
  if [[ $want == new ]] && ((old > 0)); then
    echo "FAIL $label: $old names still hold the old text after the program ended"
    failures=$((failures + old))
  fi
  umount "$m"
  unset 'mounted[-1]'
  rm -f "$copy"
}

# run_with OPTIONS: the whole test on a fresh file system mounted with OPTIONS.
run_with() {
  local options=$1
  echo "== mounted with $options"
  local image=$work/disk.img
  rm -f "$image"
  truncate -s 64M "$image"
  mkfs.ext4 -q -F "$image"
  mkdir -p "$work/live"
  if ! mount -o "loop,$options" "$image" "$work/live" 2>/dev/null; then
    echo "skipped: this machine allows no loop mount with $options"
    exit 77
  fi
  mounted+=("$work/live")
  mkdir "$work/live/texty" "$work/live/alone"
  cp "$work/old/"*.txt "$work/live/texty/"
  cp "$work/old/t0.txt" "$work/live/alone/"
  sync

  # The run, copies of the disk while it runs and for a few seconds after (the
  # journal commits every second here, so a name committed before its data shows),
  # and one the moment it has ended.
  "$morvex" -i WU "$work/live/texty" 2>"$work/run.err" &
  local run=$! start=$EPOCHREALTIME at
  local moments=() ended=
  for at in ${CRASH_MOMENTS:-0.05 0.15 0.3 0.6 1.2 2.5 4}; do
    while (($(awk -v s="$start" -v n="$EPOCHREALTIME" -v a="$at" 'BEGIN { print (n - s < a) }'))); do
      if [[ -z $ended ]] && ! kill -0 "$run" 2>/dev/null; then
        wait "$run" || { cat "$work/run.err"; echo "FAIL: the run itself failed"; exit 1; }
        cp --sparse=always "$image" "$work/copy-end.img"
        ended=yes
      fi
      sleep 0.002
    done
    cp --sparse=always "$image" "$work/copy-$at.img"
    moments+=("$at")
  done
  if [[ -z $ended ]]; then
    wait "$run" || { cat "$work/run.err"; echo "FAIL: the run itself failed"; exit 1; }
    cp --sparse=always "$image" "$work/copy-end.img"
  fi
  for at in "${moments[@]}"; do
    check_copy "$work/copy-$at.img" "+$at s" any texty "$files"
  done
  check_copy "$work/copy-end.img" "at the end" new texty "$files"

  # One file alone: its own data sync, then its name and folder.
  "$morvex" -q -i WU "$work/live/alone/t0.txt" || { echo "FAIL: the run of one file failed"; exit 1; }
  cp --sparse=always "$image" "$work/copy-alone.img"
  check_copy "$work/copy-alone.img" "one file at its end" new alone 1

  umount "$work/live"
  unset 'mounted[-1]'
}

if [[ -n ${CRASH_MOUNT_OPTIONS:-} ]]; then
  run_with "$CRASH_MOUNT_OPTIONS"
else
  run_with commit=1
  run_with data=writeback,noauto_da_alloc,commit=1
fi
((failures == 0)) || { echo "FAIL: $failures names were not as promised"; exit 1; }
echo "every name held its old text or its whole new one"
