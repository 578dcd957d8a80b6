#!/usr/bin/env bash
# The two searches in the real editor under Xvfb, driven from the keyboard: a key search typed
# into the search box, then a text search through the find dialog (a hit in a later record, then
# nothing further). Each search is followed by a delete of the current record, and the records
# left in the database file show from outside where each search landed.
# usage: e2e_search.sh BIN_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
bin=$(cd "$1" && pwd)
close_window=$2
source "$(dirname "$0")/e2e_lib.sh"

db=$app/Zemboria.cds
rtf() { printf '{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs16 %s\\par }' "$1" >"$work/$2.rtf"; }
rtf 'kocka a mys' alfa
rtf 'pes\par strom' brno
rtf 'Pesek a pes' gama
rtf 'nic' hora
cdstool new "$db" >/dev/null
cdstool add "$db" Alfa --rtf "$work/alfa.rtf" >/dev/null
cdstool add "$db" Brno --rtf "$work/brno.rtf" >/dev/null
cdstool add "$db" Gama --rtf "$work/gama.rtf" >/dev/null
cdstool add "$db" Hora --rtf "$work/hora.rtf" >/dev/null
cdstool add "$db" Ostrava --rtf "$work/hora.rtf" >/dev/null

# Deletes the current record with "Smaž" and the question's OK.
delete_current() {
    click_main "$1" 420 66
    local question
    question=$(wait_window Mazanie)
    keys_to "$question" xdotool key Return
    wait_gone Mazanie
}

# Finds the text $2 from the find dialog, opened with Alt+H in the main window $1.
find_next() {
    keys_to "$1" xdotool key alt+h
    local finder
    finder=$(wait_window Find)
    keys_to "$finder" xdotool key ctrl+a
    xdotool type --delay 20 "$2"
    xdotool key Return
}

# --- key search: "go" lands on Gama, which is then deleted ---
start_editor
main=$(wait_window "Zemboria datab editor")
click_main "$main" 110 64   # the search box "Najdi : "
keys_to "$main" xdotool type --delay 50 "go"
xdotool key BackSpace       # "g": the key search runs again and stays on Gama
delete_current "$main"
"$close_window" "$main"
wait_editor_end
keys=$(cdstool keys "$db" | tr '\n' ' ')
[ "$keys" = "Alfa Brno Hora Ostrava " ] || fail "after the key search and delete: $keys"

# --- text search: "pes" from Alfa lands on Brno; "mys" after Brno finds nothing further and
# leaves the last record current; both are deleted in turn ---
start_editor
main=$(wait_window "Zemboria datab editor")
find_next "$main" pes
sleep 0.5
delete_current "$main"
find_next "$main" mys
note=$(wait_window "Upozornění")
keys_to "$note" xdotool key Return
wait_gone "Upozornění"
delete_current "$main"
finder=$(wait_window Find)
keys_to "$finder" xdotool key Escape
wait_gone Find
"$close_window" "$main"
wait_editor_end
keys=$(cdstool keys "$db" | tr '\n' ' ')
[ "$keys" = "Alfa Hora " ] || fail "after the text searches and deletes: $keys"

echo "end to end, searches: passed"
