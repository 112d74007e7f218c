#!/usr/bin/env bash
# Builds the two Debian packages from a build tree, checks them with lintian, unpacks
# them into a scratch folder (they are never installed on this machine, where they
# could shadow the build) and uses the programs they hold.
#   check-package.sh BUILD-DIR SOURCE-DIR VERSION HARDENED
# HARDENED is 1 when the build tree has Debian's hardening flags (not the sanitizers').
set -euo pipefail
build=$1
source=$2
version=$3
hardened=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
cli=$(ls "$work"/out/morvex_"$version"-*_amd64.deb)
window=$(ls "$work"/out/morvex32_"$version"-*_amd64.deb)
for deb in "$cli" "$window"; do
  lintian --fail-on error --suppress-tags-from-file "$source/packaging/debian/lintian-overrides" \
          "$deb" >"$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt"; exit 1; }
done

# The command line brings nothing of Qt or X onto a server; the window what it needs.
depends=$(dpkg-deb -f "$cli" Depends)
# An optimised build links its C++ runtime in, for a quicker start: it needs the C
# library alone. (The sanitizers' build links their runtimes and libstdc++.)
[[ $depends == *"libc6 "* ]] || { echo "morvex Depends: $depends"; exit 1; }
if [[ $hardened == 1 && $depends == *"libstdc++6"* ]]; then
  echo "morvex Depends: $depends"; exit 1
fi
# libmagic is opened, not linked: the dependency is declared, not found by shlibdeps.
[[ $depends == *"libmagic1"* ]] || { echo "morvex Depends lacks libmagic1: $depends"; exit 1; }
if grep -qiE 'qt|x11|xcb|gl|font|xdg' <<<"$depends $(dpkg-deb -f "$cli" Recommends)"; then
  echo "morvex pulls in a desktop: $depends"; exit 1
fi
depends=$(dpkg-deb -f "$window" Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6printsupport6; do
  [[ $depends == *"$library "* ]] || { echo "Depends lacks $library: $depends"; exit 1; }
done
[[ $depends == *"libmagic1"* ]] || { echo "Depends lacks libmagic1: $depends"; exit 1; }
# Each file in one package only.
dpkg-deb -x "$cli" "$work/cli"
dpkg-deb -x "$window" "$work/window"
shared=$(comm -12 <(cd "$work/cli" && find . -type f | sort) <(cd "$work/window" && find . -type f | sort))
[[ -z $shared ]] || { echo "in both packages: $shared"; exit 1; }
for file in usr/bin/morvex usr/share/man/man1/morvex.1.gz usr/share/man/cs/man1/morvex.1.gz \
            usr/share/bash-completion/completions/morvex usr/share/doc/morvex/copyright; do
  [[ -e $work/cli/$file ]] || { echo "missing from morvex: $file"; exit 1; }
done
for file in usr/bin/morvex32 usr/libexec/morvex32/morvex32-window usr/share/morvex32/index.html \
            usr/share/man/man1/morvex32.1.gz \
            usr/share/doc/morvex32/copyright usr/share/applications/cz.morvex32.Morvex32.desktop \
            usr/share/metainfo/cz.morvex32.Morvex32.metainfo.xml; do
  [[ -e $work/window/$file ]] || { echo "missing from morvex32: $file"; exit 1; }
done
mkdir -p "$work/root"
cp -a "$work/cli/." "$work/window/." "$work/root/"
# Built with Debian's hardening flags: relocations read-only and bound at start, the
# stack protector, fortified library calls.
for program in bin/morvex bin/morvex32 libexec/morvex32/morvex32-window; do
  [[ $hardened == 1 ]] || break
  binary=$work/root/usr/$program
  readelf -lW "$binary" | grep -q GNU_RELRO || { echo "$program: no RELRO"; exit 1; }
  readelf -dW "$binary" | grep -qE 'BIND_NOW|FLAGS.*NOW' || { echo "$program: no BIND_NOW"; exit 1; }
  symbols=$(readelf --dyn-syms -W "$binary")
  grep -q '__stack_chk_fail' <<<"$symbols" || { echo "$program: no stack protector"; exit 1; }
  grep -qE '__[a-z]+_chk' <<<"$symbols" || { echo "$program: no fortified calls"; exit 1; }
done
[[ $("$work/root/usr/bin/morvex" --version) == "morvex $version" ]]
[[ $("$work/root/usr/bin/morvex32" --version) == "morvex32 $version" ]]
printf '\xe1\x9a' > "$work/in.txt"
"$work/root/usr/bin/morvex" "$work/in.txt" "$work/out.txt" WU
[[ $(cat "$work/out.txt") == "áš" ]] || { echo "wrong conversion"; exit 1; }
echo "packages complete: $(basename "$cli") $(basename "$window")"
