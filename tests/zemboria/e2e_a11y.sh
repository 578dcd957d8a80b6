#!/usr/bin/env bash
# Every window of the editor as a screen reader reads it: the real program under Xvfb with the
# accessibility bus, each window opened in turn and walked through AT-SPI; any interactive
# control without a name fails the journey, and the controls that carry no caption of their own
# (the key list, the picture, the description, the banner) must be named as the windows'
# labels and titles name them.
# usage: e2e_a11y.sh BIN_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
if [ -z "${ZB_A11Y_SESSION:-}" ]; then
    # A D-Bus session of our own, so the journey never talks to the user's accessibility bus, and
    # a runtime folder of its own for the bus's socket: a journey beside it must not remove it.
    runtime=$(mktemp -d)
    status=0
    ZB_A11Y_SESSION=1 XDG_RUNTIME_DIR=$runtime dbus-run-session -- "$0" "$@" || status=$?
    rm -rf "$runtime"
    exit "$status"
fi
bin=$(cd "$1" && pwd)
close_window=$2
source "$(dirname "$0")/e2e_lib.sh"
check="/usr/bin/python3 $(cd "$(dirname "$0")/../a11y" && pwd)/a11y_check.py"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

db=$app/Zemboria.cds
printf '{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs16 kocka \\b a\\b0  mys\\par }' >"$work/alfa.rtf"
cdstool new "$db" >/dev/null
cdstool add "$db" Alfa --rtf "$work/alfa.rtf" >/dev/null
convert -size 16x8 xc:red "bmp3:$work/red.bmp"
cdstool add "$db" Brno --rtf "$work/alfa.rtf" --picture "$work/red.bmp" >/dev/null

# The accessibility registry must answer before the editor starts, or the editor is never listed.
wait_until "the accessibility registry" /usr/bin/python3 -c \
    'import pyatspi; pyatspi.Registry.getDesktop(0).childCount'

start_editor
main=$(wait_window "Zemboria datab editor")
$check zemboria "Zemboria datab editor" ${ZB_A11Y_DUMP:+--dump} \
    --expect "table=Klíče" --expect "text=Najdi : " --expect "link=E-mail autorovi" \
    --expect "image=Obrázek|Záznam nemá obrázek" --expect "text=Popis" ||
    fail "main window"
# The key list reads each row as its key; the next record's picture says it is there.
click_main "$main" 60 110
keys_to "$main" xdotool key Down
$check zemboria "Zemboria datab editor" --selected Brno \
    --expect "image=Obrázek|Záznam má obrázek" || fail "main window on the second record"
# A question is read as an alert with its text.
click_main "$main" 420 66
wait_window Mazanie >/dev/null
$check zemboria Mazanie --expect "label=Opravdu chceš smazat tenhle záznam ?" ${ZB_A11Y_DUMP:+--dump} || fail "question"
keys_to "$(wait_window Mazanie)" xdotool key Escape
wait_gone Mazanie

# The editor dialog, opened with "Přidej".
click_main "$main" 260 66
detail=$(wait_window Detail)
$check zemboria Detail ${ZB_A11Y_DUMP:+--dump} \
    --expect "text=Heslo" --expect "image=Obrazok|Záznam nemá obrázek" --expect "text=Popis" ||
    fail "editor dialog"
keys_to "$detail" xdotool key Escape
wait_gone Detail

# The find dialog (Alt+H).
keys_to "$main" xdotool key alt+h
finder=$(wait_window Find)
$check zemboria Find ${ZB_A11Y_DUMP:+--dump} || fail "find dialog"
keys_to "$finder" xdotool key Escape
wait_gone Find

# The preview of the list of keys: Soubor, Tisk, its first report.
keys_to "$main" xdotool key --delay 100 alt+s t Return
preview=$(wait_window "Seznam klíčů databáze Zemboria.cds")
$check zemboria "Seznam klíčů databáze Zemboria.cds" ${ZB_A11Y_DUMP:+--dump} || fail "preview"
keys_to "$preview" xdotool key Escape
wait_gone "Seznam klíčů databáze Zemboria.cds"

# The help window and the About box: Pomoc, its second and its first item.
keys_to "$main" xdotool key --delay 100 alt+p Down Return
help=$(wait_window Pomoc)
$check zemboria Pomoc ${ZB_A11Y_DUMP:+--dump} || fail "help window"
"$close_window" "$help"
wait_gone Pomoc
keys_to "$main" xdotool key --delay 100 alt+p Return
about=$(wait_window About)
$check zemboria About ${ZB_A11Y_DUMP:+--dump} || fail "About box"
keys_to "$about" xdotool key Return
wait_gone About

keys_to "$main" xdotool key alt+x
wait_editor_end

# serverpath's one window, from a folder of its own.
mkdir "$work/tool"
cp "$bin/serverpath" "$bin/MIDAS.DLL" "$work/tool/"
(cd "$work/tool" && exec ./serverpath) >"$work/serverpath.log" 2>&1 &
tool_pid=$!
$check serverpath "Serverpath   (versie16 mei 2003)" ${ZB_A11Y_DUMP:+--dump} \
    --expect "push button=Start Serverpath" || fail "serverpath"
kill "$tool_pid"
wait "$tool_pid" 2>/dev/null || true
echo "every window of the editor and of serverpath names its controls"
