#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks it with lintian, unpacks it into
# a scratch folder (it is never installed on this machine, where it could shadow the
# build) and uses the programs it holds.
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
deb=$(ls "$work"/out/morvex32_"$version"-*_amd64.deb)
lintian --fail-on error --suppress-tags-from-file "$source/packaging/debian/lintian-overrides" \
        "$deb" >"$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6printsupport6; do
  [[ $depends == *"$library "* ]] || { echo "Depends lacks $library: $depends"; exit 1; }
done
dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/morvex usr/bin/morvex32 usr/share/morvex32/index.html \
            usr/share/man/man1/morvex.1.gz usr/share/man/cs/man1/morvex.1.gz \
            usr/share/bash-completion/completions/morvex usr/share/doc/morvex32/copyright \
            usr/share/applications/cz.morvex32.Morvex32.desktop; do
  [[ -e $work/root/$file ]] || { echo "missing from the package: $file"; exit 1; }
done
# Built with Debian's hardening flags: relocations read-only and bound at start, the
# stack protector, fortified library calls.
for program in morvex morvex32; do
  [[ $hardened == 1 ]] || break
  binary=$work/root/usr/bin/$program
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
echo "package complete: $(basename "$deb")"
