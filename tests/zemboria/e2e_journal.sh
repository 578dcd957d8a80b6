#!/usr/bin/env bash
# The real editor in Xvfb, killed: an entry added, the editor killed with SIGKILL (nothing saved),
# started again: it says that it restored the change, the entry is there, and closing the window
# saves it, which cdstool then finds; the journal is gone after that clean end.
# usage: e2e_journal.sh BIN_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
bin=$(cd "$1" && pwd)
close_window=$2
source "$(dirname "$0")/e2e_lib.sh"

journal=$app/.Zemboria.cds.zbj
cdstool new "$app/Zemboria.cds" >/dev/null

start_editor
main=$(wait_window "Zemboria datab editor")
wait_until "no journal beside the collection" test -s "$journal"
empty=$(md5sum <"$journal")
click_main "$main" 260 66   # "Přidej"
detail=$(wait_window Detail)
keys_to "$detail" xdotool type --delay 20 Praha
xdotool key Return
wait_gone Detail
grown() { [ "$(md5sum <"$journal")" != "$empty" ]; }
wait_until "the add did not reach the journal" grown

kill -KILL "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
editor_pid=
[ -z "$(cdstool keys "$app/Zemboria.cds")" ] || fail "the killed editor saved"

start_editor
message=$(wait_window Upozornenie)
keys_to "$message" xdotool key Return
main=$(wait_window "Zemboria datab editor")
"$close_window" "$main"
wait_editor_end
[ "$(cdstool keys "$app/Zemboria.cds")" = "Praha" ] ||
    fail "after the restart the file holds: $(cdstool keys "$app/Zemboria.cds" 2>&1)"
[ ! -e "$journal" ] || fail "the journal outlived a clean end"

echo "end to end, journal: passed"
