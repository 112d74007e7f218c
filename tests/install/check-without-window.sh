#!/usr/bin/env bash
# Configures and builds the project without the window, with Qt hidden from CMake, as
# a server without Qt would: morvex and its package must need nothing of it.
#   check-without-window.sh SOURCE-DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVEX_WINDOW=OFF \
      -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON --no-warn-unused-cli >/dev/null
cmake --build "$work/build" >/dev/null
(cd "$work/build" && cpack -G DEB -B "$work/out" >/dev/null)
ls "$work"/out/morvex_*_amd64.deb >/dev/null
if ls "$work"/out/morvex32_* >/dev/null 2>&1; then
  echo "a window package without the window"; exit 1
fi
if ldd "$work/build/cli/morvex" | grep -qi qt; then
  echo "morvex links Qt"; exit 1
fi
printf '\xe1\x9a' | "$work/build/cli/morvex" - - WU | grep -qx 'áš'
echo "morvex builds and packs without Qt"
