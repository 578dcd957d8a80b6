#!/usr/bin/env bash
# The real editor in a real X server: first start in an empty folder, an entry added through the
# editor dialog, the window closed with its close box; the settings file and the database file
# are checked from outside; a second start loads the entry and changes it.
# usage: end_to_end.sh BIN_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
bin=$(cd "$1" && pwd)
close_window=$2
source "$(dirname "$0")/e2e_lib.sh"

# --- first start: no settings file, no database file ---
start_editor
note=$(wait_window Upozornenie)
keys_to "$note" xdotool key Return
main=$(wait_window "Zemboria datab editor")
click_main "$main" 260 66   # "Přidej"
detail=$(wait_window Detail)
keys_to "$detail" xdotool type --delay 20 "Praha"
xdotool key Return          # the default button "Potvrď"
wait_gone Detail
"$close_window" "$main"
wait_editor_end

[ -f "$app/zemboria.INI" ] || fail "no settings file after closing"
settings=$(grep -v '^\s*$' "$app/zemboria.INI")
expected=$(printf '[Form]\nTop=100\nLeft=100\n[Data]\nPath=%s/\nFile=Zemboria.cds' "$app")
[ "$settings" = "$expected" ] || fail "settings file: got
$settings
expected
$expected"
[ "$(cdstool keys "$app/Zemboria.cds")" = "Praha" ] || fail "keys after the first run: $(cdstool keys "$app/Zemboria.cds")"

# --- second start: the file loads (no notice), Change edits the loaded entry ---
# The editor takes no arguments: Qt's own options on its command line change nothing (a caption of
# their own or a mirrored window would fail the steps below).
start_editor -qwindowtitle Other -reverse -stylesheet missing.qss
main=$(wait_window "Zemboria datab editor")
if xdotool search --onlyvisible --name '^Upozornenie$' >/dev/null 2>&1; then
    fail "the second start did not load the database file"
fi
click_main "$main" 340 66   # "Změň"
detail=$(wait_window Detail)
keys_to "$detail" xdotool key End
xdotool type --delay 20 "2"
xdotool key Return
wait_gone Detail
"$close_window" "$main"
wait_editor_end
[ "$(cdstool keys "$app/Zemboria.cds")" = "Praha2" ] || fail "keys after the second run: $(cdstool keys "$app/Zemboria.cds")"

echo "end to end: passed"
