#!/usr/bin/env bash
# The real editor in a real X server: the keys report previewed from the menu with the keyboard,
# then the preview closed with Esc; the editor goes on and the collection is unchanged.
# usage: e2e_print.sh BIN_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
bin=$(cd "$1" && pwd)
close_window=$2
source "$(dirname "$0")/e2e_lib.sh"

cdstool new "$app/Zemboria.cds" >/dev/null
for key in Gama Alfa Beta; do cdstool add "$app/Zemboria.cds" "$key"; done

start_editor
main=$(wait_window "Zemboria datab editor")
keys_to "$main" xdotool key --delay 100 alt+s t Return   # "&Soubor", "&Tisk", the keys report
preview=$(wait_window "Seznam klíčů databáze Zemboria.cds")
sleep 0.5
keys_to "$preview" xdotool key Next Escape
wait_gone "Seznam klíčů databáze Zemboria.cds"
kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended with the preview"

# The editor still answers: the report again, closed with its own "Zavřít" by the keyboard.
keys_to "$main" xdotool key --delay 100 alt+s t Return
preview=$(wait_window "Seznam klíčů databáze Zemboria.cds")
keys_to "$preview" xdotool key Escape
wait_gone "Seznam klíčů databáze Zemboria.cds"

"$close_window" "$main"
wait_editor_end
[ "$(cdstool keys "$app/Zemboria.cds" | tr '\n' ' ')" = "Alfa Beta Gama " ] ||
    fail "keys after printing: $(cdstool keys "$app/Zemboria.cds")"

echo "end to end, print preview: passed"
