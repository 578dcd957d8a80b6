#!/usr/bin/env bash
# The real editor in Xvfb, help and About by the keyboard: a start from a folder without the help
# file shows the error box before the main window, and the help window then opens empty; a start
# from the program folder opens the About box and the help window from the menu (Alt+P), where
# Esc does nothing and Enter closes them (in the help window only while OK has the focus).
# usage: e2e_help.sh BIN_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
bin=$(cd "$1" && pwd)
close_window=$2
source "$(dirname "$0")/e2e_lib.sh"

# A database file that loads, so that the help file's error is the only message at start.
cdstool new "$app/Zemboria.cds" >/dev/null

# True when a window titled exactly $1 is on screen now.
shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# Sends keys to window $1 and checks, after a moment, that it is still open.
keeps_open() {
    local window=$1 title=$2
    shift 2
    keys_to "$window" xdotool key "$@"
    sleep 0.5
    shown "$title" || fail "$* closed \"$title\""
}

# --- a start from another folder: no help file there ---
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && exec "$app/zemboria") >"$work/editor.log" 2>&1 &
editor_pid=$!
error=$(wait_window Zemboria)
sleep 0.5
shown "Zemboria datab editor" && fail "the main window came before the help file's error box"
keys_to "$error" xdotool key Return
main=$(wait_window "Zemboria datab editor")
keys_to "$main" xdotool key alt+p Down Return    # Pomoc › Pomoc
help=$(wait_window Pomoc)
keys_to "$help" xdotool key Return                # OK has the focus
wait_gone Pomoc
"$close_window" "$main"
wait_editor_end

# --- a start from the program folder, which holds the help file ---
start_editor
main=$(wait_window "Zemboria datab editor")
shown Zemboria && fail "an error box at a start with the help file"

keys_to "$main" xdotool key alt+p Return          # Pomoc › O programu
about=$(wait_window About)
keeps_open "$about" About Escape
keys_to "$about" xdotool key Return
wait_gone About

keys_to "$main" xdotool key alt+p Down Return
help=$(wait_window Pomoc)
keeps_open "$help" Pomoc Escape
keeps_open "$help" Pomoc Tab Return               # the help text has the focus
keys_to "$help" xdotool key shift+Tab Return      # back on OK
wait_gone Pomoc

"$close_window" "$main"
wait_editor_end
echo "help and About end to end: passed"
