#!/usr/bin/env bash
# Unpacks the Debian package into a temporary root and tries what it holds: every file of the
# program folder, the links and the editor's launcher in bin, the manual pages, the desktop entries
# and icons, the dependencies; lintian, which may report no error and no warning; cdstool run
# through its link; the editor's start-up tests and the end-to-end journey on the packaged
# programs and engine, and the installed editor started through its launcher. A file missing from
# the package fails here.
# usage: check_package.sh PACKAGE.deb BUILD_DIR
set -euo pipefail
deb=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

dpkg-deb -x "$deb" "$root"
program=$root/usr/lib/zemboria
for f in zemboria serverpath cdstool MIDAS.DLL zembor_hlp.RTF zemboria.installed; do
    [ -f "$program/$f" ] || fail "the package lacks usr/lib/zemboria/$f"
done
for f in serverpath cdstool; do
    [ "$(readlink -f "$root/usr/bin/$f")" = "$program/$f" ] || fail "usr/bin/$f does not lead to the program folder"
done
[ -x "$root/usr/bin/zemboria" ] || fail "usr/bin/zemboria is no launcher"
for page in zemboria serverpath cdstool; do
    man=$root/usr/share/man/man1/$page.1.gz
    [ -f "$man" ] || fail "no manual page for $page"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "manual page $page: $warnings"
done
# cdstool's page lists every command of its table, with an example.
pages=$(zcat "$root/usr/share/man/man1/cdstool.1.gz")
for command in $("$program/cdstool" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p; s/^  \([a-z][a-z-]*\)$/\1/p'); do
    grep -q "^\.B $command\b" <<<"$pages" || fail "cdstool's manual page lacks the command $command"
done

# Debian's own checks: no error and no warning.
lintian_root=()
[ "$(id -u)" -eq 0 ] && lintian_root=(--allow-root)
lintian "${lintian_root[@]}" --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"
for size in 16 32 48 256; do
    [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/zemboria.png" ] || fail "no ${size}x${size} icon"
done
for entry in zemboria serverpath; do
    desktop=$root/usr/share/applications/$entry.desktop
    [ -f "$desktop" ] || fail "no desktop entry $entry"
    grep -qx "Exec=/usr/lib/zemboria/$entry" "$desktop" || fail "$entry.desktop: wrong Exec"
    grep -qx "Path=/usr/lib/zemboria" "$desktop" || fail "$entry.desktop: wrong Path"
    if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6printsupport6 libicu libexpat1 libharfbuzz-subset0 fonts-liberation2; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

# cdstool through its link, with a private registry: it registers and loads the packaged engine.
export XDG_DATA_HOME=$root/xdg
"$root/usr/bin/cdstool" new "$root/a.cds"
"$root/usr/bin/cdstool" add "$root/a.cds" "Žirafa" >/dev/null
grep -rqF "$program/MIDAS.DLL" "$XDG_DATA_HOME/registry/HKEY_CLASSES_ROOT/CLSID" \
    || fail "the packaged engine did not register itself"
[ "$("$root/usr/bin/cdstool" keys "$root/a.cds")" = "Žirafa" ] || fail "cdstool from the package"

# The editor's start-up tests over the packaged engine, and the real program in Xvfb.
ZB_BIN_DIR=$program QT_QPA_PLATFORM=offscreen \
    "$build/tests/zemboria_windows_test" --gtest_filter='EditorTest.*:StartUp*' --gtest_brief=1
"$here/../zemboria/end_to_end.sh" "$program" "$build/tests/close_window"
"$here/installed_journey.sh" "$root" "$build/tests/close_window"
echo "package check: passed ($(basename "$deb"))"
