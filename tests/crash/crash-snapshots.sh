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

image=$work/disk.img
truncate -s 64M "$image"
mkfs.ext4 -q -F "$image"
mkdir "$work/live"
if ! mount -o "loop,${CRASH_MOUNT_OPTIONS:-commit=1}" "$image" "$work/live" 2>/dev/null; then
  echo "skipped: this machine allows no loop mount"
  exit 77
fi
mounted+=("$work/live")

# Each file its own text of about 4 KB: numbered lines of Czech letters, in Windows
# 1250 (old) and in UTF-8 (new), written by one awk.
mkdir "$work/live/texty" "$work/old" "$work/new"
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
cp "$work/old/"*.txt "$work/live/texty/"
sync

# The run, and copies of the disk while it runs and for a few seconds after (the
# journal commits every second here, so a name committed before its data shows).
"$morvex" -i WU "$work/live/texty" 2>"$work/run.err" &
run=$!
snapshots=()
start=$EPOCHREALTIME
for at in ${CRASH_MOMENTS:-0.05 0.15 0.3 0.6 1.2 2.5 4}; do
  while (($(awk -v s="$start" -v n="$EPOCHREALTIME" -v a="$at" 'BEGIN { print (n - s < a) }'))); do
    sleep 0.01
  done
  cp --sparse=always "$image" "$work/snap-$at.img"
  snapshots+=("$at")
done
wait "$run" || { cat "$work/run.err"; echo "FAIL: the run itself failed"; exit 1; }

failures=0
for at in "${snapshots[@]}"; do
  snap=$work/snap-$at.img
  e2fsck -fy "$snap" >/dev/null 2>&1 || true
  mkdir -p "$work/m-$at"
  if ! mount -o loop,ro,noload "$snap" "$work/m-$at" 2>/dev/null; then
    echo "FAIL at +$at s: the copy does not mount after e2fsck"
    failures=$((failures + 1))
    continue
  fi
  mounted+=("$work/m-$at")
  # Every name: its sum against the old and the new text's; every backup against
  # the old one.
  read -r old new bad < <(
    (cd "$work/m-$at/texty" && md5sum -- * 2>/dev/null) |
      awk -v files="$files" -v at="$at" '
        FILENAME ~ /old.sums$/ { old[$2] = $1; next }
        FILENAME ~ /new.sums$/ { new[$2] = $1; next }
        { sum[$2] = $1 }
        END {
          for (i = 0; i < files; i++) {
            name = "t" i ".txt"; backup = "t" i ".bak"
            if (backup in sum && sum[backup] != old[name]) { bad++; print "at +" at " s: " backup " is not the original" > "/dev/stderr" }
            if (!(name in sum)) { bad++; if (bad < 5) print "at +" at " s: " name " is missing" > "/dev/stderr" }
            else if (sum[name] == old[name]) o++
            else if (sum[name] == new[name]) n++
            else { bad++; if (bad < 5) print "at +" at " s: " name " holds neither text" > "/dev/stderr" }
          }
          print o + 0, n + 0, bad + 0
        }' "$work/old.sums" "$work/new.sums" -)
  echo "+$at s: $old old, $new new, $bad empty, missing or mixed"
  failures=$((failures + bad))
  umount "$work/m-$at"
  unset 'mounted[-1]'
done
((failures == 0)) || { echo "FAIL: $failures names lost their text"; exit 1; }
echo "every name held its old text or its whole new one"
