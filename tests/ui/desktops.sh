#!/usr/bin/env bash
# The window on the desktops people have: under a Wayland compositor (weston,
# headless) it starts, stays up and closes cleanly, and its three-parameter runs exit
# as they should; under X11 with a window manager (openbox) it is maximized with its
# frame on the screen, from 1024x768 to 3840x2160.
#   desktops.sh MORVEX32
set -euo pipefail
morvex32=$1
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
chmod 700 "$work"
# The help page an unknown code opens goes to a stand-in browser that only notes it.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho firefox-esr.desktop\n' > "$work/bin/xdg-mime"
printf '#!/bin/sh\necho "$1" >> "%s/opened"\n' "$work" > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-mime" "$work/bin/xdg-open"
export PATH=$work/bin:$PATH XDG_CONFIG_HOME=$work
printf '\xe1\x9a' > "$work/in.txt"

# Wayland.
export XDG_RUNTIME_DIR=$work
weston --backend=headless-backend.so --socket=wayland-morvex --width=1920 --height=1080 \
       --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -S $work/wayland-morvex ]] && break; sleep 0.1; done
[[ -S $work/wayland-morvex ]] || { echo "weston did not start"; cat "$work/weston.log"; exit 1; }
wayland() { WAYLAND_DISPLAY=wayland-morvex QT_QPA_PLATFORM=wayland "$@"; }
status=0
wayland timeout 8 "$morvex32" >"$work/window.log" 2>&1 || status=$?
[[ $status == 124 ]] || { echo "on Wayland the window ended with $status:"; cat "$work/window.log"; exit 1; }
! grep -qi 'protocol error' "$work/window.log" || { cat "$work/window.log"; exit 1; }
for run in "0 WL $work/out.txt" "2 XX $work/out2.txt"; do
  read -r expected code target <<<"$run"
  status=0
  wayland timeout 20 "$morvex32" "$work/in.txt" "$target" "$code" >"$work/run.log" 2>&1 || status=$?
  [[ $status == "$expected" ]] || { echo "Wayland, $code: $status, not $expected"; cat "$work/run.log"; exit 1; }
done
[[ $(od -An -tx1 "$work/out.txt" | tr -d ' ') == a0e7 ]] || { echo "wrong conversion"; exit 1; }
grep -q index.html "$work/opened" || { echo "the unknown code opened no help"; exit 1; }
[[ ! -e $work/out2.txt ]]

# X11 with a window manager.
start_x() { # size: starts Xvfb on a display it chooses itself (never one another test
  # is starting at the same moment) and sets $display
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || return 1
  display=:$(head -1 "$work/display")
  rm "$work/display"
}
for size in 1024x768 1366x768 1920x1080 2560x1440 3840x2160; do
  display=
  start_x "$size" || { echo "no Xvfb"; exit 1; }
  export DISPLAY=$display
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.5
  QT_QPA_PLATFORM=xcb "$morvex32" >/dev/null 2>&1 &
  pids+=($!)
  id= state=
  for _ in $(seq 300); do # a loaded machine may take its time
    id=$(xdotool search --onlyvisible --class morvex32 2>/dev/null | head -1) || true
    if [[ -n $id ]]; then
      state=$(xprop -id "$id" _NET_WM_STATE 2>/dev/null) || true
      [[ $state == *MAXIMIZED_VERT* ]] && break
    fi
    sleep 0.1
  done
  [[ -n $id ]] || { echo "$size: the window did not show"; exit 1; }
  top=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ { print $4 }')
  frame=$(xprop -id "$id" _NET_FRAME_EXTENTS | awk -F', ' '{ print $3 }')
  for pid in "${pids[@]:1}"; do kill "$pid" 2>/dev/null || true; done
  wait "${pids[@]:1}" 2>/dev/null || true
  pids=("${pids[0]}") # weston stays for the cleanup
  [[ $state == *MAXIMIZED_VERT* && $state == *MAXIMIZED_HORZ* ]] ||
    { echo "$size: not maximized: $state"; exit 1; }
  ((top - frame >= 0)) || { echo "$size: the title bar is off the screen (frame at $((top - frame)))"; exit 1; }
done
echo "on Wayland and under openbox at every size the window is up, maximized and whole"
