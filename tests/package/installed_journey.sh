#!/usr/bin/env bash
# The installed editor in Xvfb, started as a user starts it from a terminal: through the launcher
# in bin, from a folder without the help file. It must find its help (no error box before the main
# window), and keep its settings and collection in the user's folders, never in the program
# folder, whoever runs it (root may write that folder).
# usage: installed_journey.sh UNPACKED_ROOT CLOSE_WINDOW_TOOL
set -euo pipefail
root=$(cd "$1" && pwd)
close_window=$2
bin=$root/usr/lib/zemboria
source "$(dirname "$0")/../zemboria/e2e_lib.sh"
export XDG_CONFIG_HOME=$work/config

shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

before=$(ls -la --time-style=+ "$bin")
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && exec "$root/usr/bin/zemboria") >"$work/editor.log" 2>&1 &
editor_pid=$!
note=$(wait_window Upozornenie)    # a first start: a new, empty collection
keys_to "$note" xdotool key Return
main=$(wait_window "Zemboria datab editor")
shown Zemboria && fail "an error box at a start through the launcher (the help file not found?)"
"$close_window" "$main"
wait_editor_end

[ -f "$XDG_CONFIG_HOME/zemboria/zemboria.INI" ] || fail "no settings file in the user's folder"
grep -qx "Path=$XDG_DATA_HOME/zemboria/" "$XDG_CONFIG_HOME/zemboria/zemboria.INI" \
    || fail "the collection's folder is not the user's: $(cat "$XDG_CONFIG_HOME/zemboria/zemboria.INI")"
[ -f "$XDG_DATA_HOME/zemboria/Zemboria.cds" ] || fail "no collection in the user's folder"
[ "$(ls -la --time-style=+ "$bin")" = "$before" ] || fail "the editor wrote into its program folder:
$(ls -la "$bin")"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the editor wrote into the folder it was started from"
echo "installed journey: passed"
