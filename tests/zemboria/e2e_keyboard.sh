#!/usr/bin/env bash
# Every command of the editor from the keyboard alone, in the real editor under Xvfb: no mouse
# event is sent. Open a collection, add an entry with bold text, change it, delete another,
# search (Enter twice in the find dialog, then F3 in the main window), print the keys report to
# PDF from the preview, help and About, save and exit. The files show from outside what happened.
# usage: e2e_keyboard.sh BIN_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
bin=$(cd "$1" && pwd)
close_window=$2
source "$(dirname "$0")/e2e_lib.sh"

data=$work/data
mkdir -p "$data"
rtf() { printf '{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs16 %s\\par }' "$1" >"$work/$2.rtf"; }
rtf 'kocka' alfa
rtf 'pes a pes' beta
rtf 'bez psa' hora
cdstool new "$app/Zemboria.cds" >/dev/null
cdstool new "$data/kniha.cds" >/dev/null
cdstool add "$data/kniha.cds" Alfa --rtf "$work/alfa.rtf" >/dev/null
cdstool add "$data/kniha.cds" Beta --rtf "$work/beta.rtf" >/dev/null
cdstool add "$data/kniha.cds" Hora --rtf "$work/hora.rtf" >/dev/null

# Keys to whichever window is titled $1, once it is there.
keys_in() {
    local window
    window=$(wait_window "$1")
    shift
    keys_to "$window" xdotool "$@"
}

# Types $2 into the file field of the file dialog titled $1 and confirms it.
choose_file() {
    local dialog
    dialog=$(wait_window "$1")
    for _ in 1 2 3; do
        keys_to "$dialog" xdotool key ctrl+a
        xdotool type --delay 10 "$2"
        xdotool key Return
        gone_within 10 "$1" && return 0
    done
    fail "the file dialog \"$1\" did not take $2"
}

# The mail link goes to the system's opener: ours writes down what it was asked to open.
mkdir -p "$work/opener"
printf '#!/bin/sh\necho "$@" >>"%s"\n' "$work/mail.log" >"$work/opener/xdg-open"
chmod +x "$work/opener/xdg-open"
export PATH=$work/opener:$PATH

start_editor
main=$(wait_window "Zemboria datab editor")
sleep 0.5

# Open (Ctrl+O). The key list has the focus and Alfa, without a picture, is current.
keys_to "$main" xdotool key ctrl+o
choose_file Open "$data/kniha.cds"
sleep 0.5

# Add: Ctrl+Tab leaves the key list for the search box, Tab reaches "Přidej", Space presses it.
keys_to "$main" xdotool key --delay 80 ctrl+Tab Tab space
keys_in Detail type --delay 20 "Gama"
# Six Tabs to the description; Ctrl+B bold on and off around a word; Ctrl+Tab back to the key
# field, where Enter confirms.
xdotool key --delay 50 Tab Tab Tab Tab Tab Tab ctrl+b
xdotool type --delay 20 "tucne"
xdotool key ctrl+b
xdotool type --delay 20 " psi"
# The description's menu by the menu key, and its Font command by its access key; the font
# dialog's Cancel is one Shift+Tab back from its first field. (Esc there hides only the font
# part of the dialog and leaves it open.)
xdotool key Menu
sleep 0.3
xdotool key f
font=$(wait_window Font)
sleep 0.5
keys_to "$font" xdotool key --delay 100 shift+Tab space
wait_gone Font
keys_in Detail key --delay 80 ctrl+Tab Return
wait_gone Detail

# Change: the focus is back on "Přidej"; Tab to "Změň", Space; the key gets a suffix.
keys_to "$main" xdotool key --delay 80 Tab space
keys_in Detail key --delay 50 End
xdotool type --delay 20 "2"
xdotool key Return
wait_gone Detail

# Delete Alfa: Shift+Tab twice to the search box, "al" makes Alfa current, Tab three times to
# "Smaž", Space, and Enter for the question's OK.
keys_to "$main" xdotool key --delay 80 shift+Tab shift+Tab
xdotool type --delay 50 "al"
xdotool key --delay 80 Tab Tab Tab space
keys_in Mazanie key Return
wait_gone Mazanie

# Save ("&Soubor" › "&Ulož"): the file shows the three changes, the bold word in RTF.
keys_to "$main" xdotool key --delay 100 alt+s u
wait_until "Save did not write Beta, Gama2, Hora" \
    keys_are "$data/kniha.cds" "$(printf 'Beta\nGama2\nHora')"
cdstool get "$data/kniha.cds" Gama2 --rtf | grep -q '\\b tucne\\b0\|\\b\\[a-z0-9]* *tucne' ||
    fail "Gama2's description has no bold word: $(cdstool get "$data/kniha.cds" Gama2 --rtf)"

# Search: back to the search box (Shift+Tab three times from "Smaž"), "b" makes Beta current;
# Alt+H, the text, Enter twice (the second after the first hit focused the description), Esc.
# F3 in the main window then finds nothing further (Gama2 and Hora hold no "pes"): its message
# shows that both Enters searched.
keys_to "$main" xdotool key --delay 80 shift+Tab shift+Tab shift+Tab ctrl+a
xdotool type --delay 50 "b"
keys_to "$main" xdotool key alt+h
keys_in Find key ctrl+a
xdotool type --delay 20 "pes"
xdotool key Return
sleep 0.5
xdotool key Return
sleep 0.5
keys_in Find key Escape
wait_gone Find
keys_to "$main" xdotool key F3
keys_in "Upozornění" key Return
wait_gone "Upozornění"
# The last record (Hora) is current: from the description Tab to the banner, Enter there opens
# the mail link (caught by a handler of our own), Tab on to the key list, Ctrl+Delete.
keys_to "$main" xdotool key --delay 80 Tab Return
wait_until "Enter on the banner opened no mail link" grep -q '^mailto:' "$work/mail.log"
keys_to "$main" xdotool key --delay 80 Tab ctrl+Delete
keys_in Confirm key Return
wait_gone Confirm

# Print the keys report ("&Soubor" › "&Tisk" › its first item) to PDF: in the preview of a
# single page the zoom box has the focus; Tab twice reaches "Uložit jako PDF...", Space presses it.
keys_to "$main" xdotool key --delay 100 alt+s t Return
title="Seznam klíčů databáze kniha.cds"
keys_in "$title" key --delay 100 Tab Tab space
choose_file "Uložit jako PDF" "$work/klice.pdf"
wait_until "no PDF written" test -s "$work/klice.pdf"
[ "$(head -c 4 "$work/klice.pdf")" = "%PDF" ] || fail "klice.pdf is no PDF"
keys_in "$title" key Escape
wait_gone "$title"

# Help ("&Pomoc" › "Pomoc") and About ("&Pomoc" › "O programu"), each closed with Enter.
keys_to "$main" xdotool key --delay 100 alt+p Down Return
keys_in Pomoc key Return
wait_gone Pomoc
keys_to "$main" xdotool key --delay 100 alt+p Return
keys_in About key Return
wait_gone About

# Save, then Exit (Alt+X): the program ends without its closing steps.
keys_to "$main" xdotool key --delay 100 alt+s u
wait_until "the last save did not leave Beta, Gama2" \
    keys_are "$data/kniha.cds" "$(printf 'Beta\nGama2')"
keys_to "$main" xdotool key alt+x
wait_editor_end
[ -e "$app/zemboria.INI" ] && fail "Exit wrote the settings file"

echo "end to end, keyboard only: passed"
