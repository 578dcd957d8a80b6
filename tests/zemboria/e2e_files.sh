#!/usr/bin/env bash
# The real editor in Xvfb, the file commands through the real file dialog: an entry added, a
# second collection opened by typing its full name (the first is saved without a question), Save
# as under a name without an extension (".CDS" added), New on a new name in another folder, an
# entry added there and the window closed. Checked through the files with cdstool and the
# settings file.
# usage: e2e_files.sh BIN_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
bin=$(cd "$1" && pwd)
close_window=$2
source "$(dirname "$0")/e2e_lib.sh"

data=$work/data
mkdir -p "$data"
cdstool new "$app/Zemboria.cds" >/dev/null
cdstool new "$data/druhy.cds" >/dev/null
cdstool add "$data/druhy.cds" Brno >/dev/null

# Types a full name into the file dialog (its name field has the focus) and confirms it. The name
# field's completer fills its list from a thread: under load its popup can still hold a folder from
# an earlier prefix when Return comes, and the dialog then opens that folder and empties the field,
# as it would for a user who typed that fast. The name is then typed again.
choose_file() {
    local dialog
    dialog=$(wait_window Open)
    for _ in 1 2 3; do
        keys_to "$dialog" xdotool key ctrl+a
        xdotool type --delay 10 "$1"
        xdotool key Return
        gone_within 10 Open && return 0
    done
    fail "the file dialog did not take $1"
}

add_entry() {
    click_main "$main" 260 66   # "Přidej"
    local detail
    detail=$(wait_window Detail)
    keys_to "$detail" xdotool type --delay 20 "$1"
    xdotool key Return
    wait_gone Detail
}

start_editor
main=$(wait_window "Zemboria datab editor")
add_entry Praha

# Open (Ctrl+O): the current collection goes to its file first.
keys_to "$main" xdotool key ctrl+o
choose_file "$data/druhy.cds"
wait_until "Open did not save the old collection" keys_are "$app/Zemboria.cds" Praha

# Save as (Soubor › Ulož jako) under a name without an extension.
keys_to "$main" xdotool key alt+s a
choose_file "$data/treti"
wait_until "Save as did not write treti.CDS holding Brno" keys_are "$data/treti.CDS" Brno

# New (Ctrl+N) in another folder: nothing is written until the next save.
mkdir -p "$data/nova"
keys_to "$main" xdotool key ctrl+n
choose_file "$data/nova/novy.cds"
[ -e "$data/nova/novy.cds" ] && fail "New wrote a file before any save"
[ "$(cdstool keys "$data/treti.CDS")" = "Brno" ] || fail "New changed the old file"
add_entry Ostrava
"$close_window" "$main"
wait_editor_end

[ "$(cdstool keys "$data/nova/novy.cds")" = "Ostrava" ] || fail "novy.cds holds: $(cdstool keys "$data/nova/novy.cds" 2>&1)"
grep -qx "Path=$data/nova/" "$app/zemboria.INI" || fail "settings: $(cat "$app/zemboria.INI")"
grep -qx "File=novy.cds" "$app/zemboria.INI" || fail "settings: $(cat "$app/zemboria.INI")"

# The next start loads the new file.
start_editor
main=$(wait_window "Zemboria datab editor")
xdotool search --onlyvisible --name '^Upozornenie$' >/dev/null 2>&1 && fail "the next start did not load novy.cds"
keys_to "$main" xdotool key alt+x
wait_editor_end

echo "end to end, file commands: passed"
