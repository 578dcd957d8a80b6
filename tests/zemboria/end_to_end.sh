#!/usr/bin/env bash
# The real editor in a real X server: first start in an empty folder, an entry added through the
# editor dialog, the window closed with its close box; the settings file and the database file
# are checked from outside; a second start loads the entry and changes it.
# usage: end_to_end.sh BIN_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
bin=$(cd "$1" && pwd)
close_window=$2
work=$(mktemp -d)
app=$work/app
xvfb_pid=
editor_pid=

cleanup() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/editor.log" ] && sed 's/^/  editor: /' "$work/editor.log" >&2
    exit 1
}

mkdir -p "$app" "$work/xdg"
cp "$bin/zemboria" "$bin/MIDAS.DLL" "$bin/zembor_hlp.RTF" "$app/"
export XDG_DATA_HOME=$work/xdg
export QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

# Prints the id of the visible window titled exactly $1, waiting up to 20 seconds.
wait_window() {
    local id
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no window \"$1\""
}

wait_gone() {
    for _ in $(seq 200); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "window \"$1\" stayed open"
}

start_editor() {
    (cd "$app" && exec ./zemboria) >"$work/editor.log" 2>&1 &
    editor_pid=$!
}

wait_editor_end() {
    for _ in $(seq 100); do
        kill -0 "$editor_pid" 2>/dev/null || { wait "$editor_pid" || true; editor_pid=; return 0; }
        sleep 0.1
    done
    fail "the editor did not end after its window was closed"
}

# Types into the window $1 after giving it the keyboard focus (there is no window manager).
keys_to() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window"
    "$@"
}

# A point inside a button of the main window: the design position below the menu bar.
click_main() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

cdstool() { "$bin/cdstool" "$@"; }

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
start_editor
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
