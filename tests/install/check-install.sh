#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs there.
#   check-install.sh BUILD-DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

id=cz.morvex32.Morvex32
for file in bin/morvex32 bin/morvex libexec/morvex32/morvex32-window share/morvex32/index.html \
            share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
            share/icons/hicolor/scalable/apps/$id.svg \
            share/man/man1/morvex.1.gz share/man/man1/morvex32.1.gz \
            share/man/cs/man1/morvex.1.gz share/man/cs/man1/morvex32.1.gz \
            share/bash-completion/completions/morvex share/bash-completion/completions/morvex32; do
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
# The window, where the installed morvex32 starts it, finds its help page too: a
# display that does not answer leaves it offscreen, where an unknown code names it.
message=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:97 XDG_RUNTIME_DIR="$prefix" \
          XDG_CONFIG_HOME="$prefix" "$prefix/bin/morvex32" "$source_file" "$prefix/out.txt" XX 2>&1 || true)
[[ $message == *"$prefix/share/morvex32/index.html"* ]] || { echo "window: no help page: $message"; exit 1; }
# The man pages render without a warning, with every section a reader looks for.
for page in man1/morvex.1.gz man1/morvex32.1.gz cs/man1/morvex.1.gz cs/man1/morvex32.1.gz; do
  warnings=$(LANG=C.UTF-8 MANWIDTH=80 man -l --warnings=w "$prefix/share/man/$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || { echo "$page: $warnings"; exit 1; }
  text=$(LANG=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/$page" 2>/dev/null)
  case $page in
    cs/*) sections=("JMÉNO" "POUŽITÍ" "NÁVRATOVÝ KÓD" "PŘÍKLADY") ;;
    *) sections=("NAME" "SYNOPSIS" "EXIT STATUS" "EXAMPLES") ;;
  esac
  for section in "${sections[@]}"; do
    [[ $text == *"$section"* ]] || { echo "$page: no $section"; exit 1; }
  done
done
# Every option of morvex --help is in its man pages.
help=$("$prefix/bin/morvex" --help)
for page in man1/morvex.1.gz cs/man1/morvex.1.gz; do
  text=$(zcat "$prefix/share/man/$page" | sed 's/\\-/-/g')
  for option in $(grep -o -- '--[a-z-]*' <<<"$help" | sort -u); do
    [[ $text == *"$option"* ]] || { echo "$page lacks $option"; exit 1; }
  done
done
# One version everywhere, as the project states it: both programs, the help page, the
# man pages and the metainfo.
version=$("$prefix/bin/morvex" --version)
version=${version#morvex }
[[ $("$prefix/bin/morvex32" --version) == "morvex32 $version" ]] || { echo "morvex32 --version"; exit 1; }
grep -q "<h1>Morvex32 $version</h1>" "$prefix/share/morvex32/index.html" ||
  { echo "help page lacks version $version"; exit 1; }
for page in man1/morvex.1.gz man1/morvex32.1.gz cs/man1/morvex.1.gz cs/man1/morvex32.1.gz; do
  zcat "$prefix/share/man/$page" | head -n 1 | grep -qF "\"Morvex32 $version\"" ||
    { echo "$page lacks version $version"; exit 1; }
done
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" ||
  { echo "metainfo lacks version $version"; exit 1; }
echo "installed tree complete"
