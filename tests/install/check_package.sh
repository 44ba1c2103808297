#!/usr/bin/env bash
# Builds the Debian package from an existing build folder and checks its contents and metadata:
# file list, dependencies, desktop entry, AppStream metainfo, manual pages, lintian errors.
# Usage: check_package.sh <build folder>. Exit 77 (skipped) where the packaging tools are missing.
set -uo pipefail
build=$(cd "$1" && pwd)
for tool in dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli file cpack; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/deps.sh test installs it)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
# The programs are already built: the package step only installs and strips them.
if ! (cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb="$work/out/listavo_${version}_amd64.deb"
[ -f "$deb" ] || { ls -R "$work/out" | head -20; echo "FAIL: no $(basename "$deb")"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = listavo ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
echo "Depends: $depends"
# From the linked libraries (shlibdeps), and the engine plug-in and Qt's window-system plug-ins.
for dep in libc6 libqt6widgets6 libqt6gui6 libqt6core6 libfbclient2 libcurl4 libssl3 \
           firebird3.0-server-core qt6-qpa-plugins libxlsxwriter4 libphonenumber8; do
  grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep"
done

dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/control"
program=usr/lib/listavo
for f in $program/listavo $program/log $program/email $program/listavo-db; do
  [ -f "$work/root/$f" ] && [ -x "$work/root/$f" ] || fail "missing program /$f"
  file -b "$work/root/$f" | grep -q 'ELF 64-bit.*, stripped' || fail "/$f is not a stripped ELF program"
done
file -bL "$work/root/$program/libemail_janelas.so" | grep -q 'ELF 64-bit LSB shared object' ||
  fail "missing /$program/libemail_janelas.so"
[ -f "$work/root/$program/installed" ] || fail "missing the installed marker"
for f in usr/bin/listavo usr/bin/listavo-db; do
  [ "$(readlink "$work/root/$f")" = "../lib/listavo/$(basename "$f")" ] || fail "/$f is not a link to the program"
done
# The embedded engine's settings, over the Firebird packages' files on this machine.
grep -qx 'ServerMode = SuperClassic' "$work/root/$program/firebird/firebird.conf" || fail "firebird.conf"
cmp -s "$work/root/$program/firebird/intl/libfbintl.so" /usr/lib/x86_64-linux-gnu/firebird/3.0/intl/libfbintl.so &&
  grep -q "filename = \$(root)/intl/fbintl" \
  "$work/root/$program/firebird/intl/fbintl.conf" || fail "firebird/intl/ does not hold the character sets"
for link in plugins firebird.msg lib UDF; do
  target=$(readlink "$work/root/$program/firebird/$link")
  [ -e "$(realpath -m "/$program/firebird/$target")" ] || fail "firebird/$link points at $target, which is not here"
done
[ -e /usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/libEngine12.so ] &&
  dpkg -S /usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/libEngine12.so | grep -q '^firebird3.0-server-core:' ||
  fail "libEngine12.so does not come from firebird3.0-server-core here"

desktop=$work/root/usr/share/applications/br.com.listavo.Listavo.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Categories=Office;ContactManagement;' "$desktop" || fail "desktop categories"
grep -q '^Name\[pt_BR\]=' "$desktop" && grep -q '^Comment\[pt_BR\]=' "$desktop" || fail "desktop pt-BR texts"
grep -qx 'Exec=listavo' "$desktop" || fail "desktop Exec"
icon=$work/root/usr/share/icons/hicolor/scalable/apps/br.com.listavo.Listavo.svg
file -b "$icon" | grep -q 'SVG' || fail "scalable icon"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/br.com.listavo.Listavo.metainfo.xml" ||
  fail "appstreamcli validate"
for page in listavo listavo-db; do
  man=$work/root/usr/share/man/man1/$page.1.gz
  [ -f "$man" ] || { fail "no manual page $page"; continue; }
  warnings=$(zcat "$man" | LC_ALL=C.UTF-8 MANROFFSEQ='' groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "manual page $page: $warnings"
done
grep -qx /etc/listavo/database.ini "$work/control/conffiles" || fail "database.ini is not a conffile"
# Free software under the GPL version 3 or later, said the same way in both places.
copyright=$work/root/usr/share/doc/listavo/copyright
grep -qx 'License: GPL-3.0-or-later' "$copyright" || fail "copyright: Files: * is not GPL-3.0-or-later"
grep -q '/usr/share/common-licenses/GPL-3' "$copyright" || fail "copyright does not point at the GPL's text"
grep -q 'firebird3.0-server-core' "$copyright" || fail "copyright does not name the embedded engine's licence"
grep -q '<project_license>GPL-3.0-or-later</project_license>' \
  "$work/root/usr/share/metainfo/br.com.listavo.Listavo.metainfo.xml" || fail "metainfo project_license"

# Nothing outside the package's own places; no file of the build folder.
while read -r path; do
  case "$path" in
    ./ | ./usr/ | ./usr/bin/ | ./usr/lib/ | ./usr/share/ | ./etc/ | ./etc/listavo/*) ;;
    ./usr/bin/listavo | ./usr/bin/listavo-db | ./usr/lib/listavo/* | ./usr/share/doc/listavo/*) ;;
    ./usr/share/applications/* | ./usr/share/icons/* | ./usr/share/metainfo/* | ./usr/share/man/*) ;;
    ./usr/share/doc/ | ./usr/share/doc/listavo/) ;;
    *) fail "unexpected path $path" ;;
  esac
done < <(dpkg-deb -c "$deb" | awk '{print $6}')
grep -rlIF "$build" "$work/root" && fail "text files that name the build folder"

# Errors fail (warnings are shown).
lintian --tag-display-limit 0 --fail-on error "$deb" || fail "lintian reports errors"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "package $(basename "$deb") checked"
