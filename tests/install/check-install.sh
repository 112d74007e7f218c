#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs there.
#   check-install.sh BUILD-DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

id=cz.morvex32.Morvex32
for file in bin/morvex32 bin/morvex share/morvex32/index.html \
            share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
            share/icons/hicolor/scalable/apps/$id.svg; do
  [[ -e $prefix/$file ]] || { echo "missing: $file"; exit 1; }
done
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg"

# The installed program finds its help page: an unknown code names it.
source_file=$prefix/in.txt
printf 'a' > "$source_file"
message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$prefix" \
          XDG_CONFIG_HOME="$prefix" "$prefix/bin/morvex32" "$source_file" "$prefix/out.txt" XX 2>&1 || true)
[[ $message == *"$prefix/share/morvex32/index.html"* ]] || { echo "help page not found: $message"; exit 1; }
echo "installed tree complete"
