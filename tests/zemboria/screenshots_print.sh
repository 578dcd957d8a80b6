#!/usr/bin/env bash
# Takes the printing pictures for the README: a page of the pictures report rendered from the PDF
# that cdstool writes, and the editor's print preview of the entries report.
# usage: screenshots_print.sh BIN_DIR OUT_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
screen=1024x900x24
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
# Dates and times in the reports as Czech users see them.
cz() { LANG=cs_CZ.UTF-8 "$@"; }

rtf() {  # rtf TITLE TEXT: a description with a bold title line
    printf '{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\\b %s\\b0\\par %s\\par}' "$1" "$2"
}
convert -size 160x110 gradient:'#fdf6e3'-'#93a1a1' -fill '#b58900' -draw 'circle 40,40 40,15' \
    -fill '#268bd2' -draw 'polygon 60,100 110,20 160,100' BMP3:"$work/hora.bmp"
convert -size 160x110 gradient:'#e0f0ff'-'#3070b0' -fill '#f0f0f0' \
    -draw 'polygon 20,100 80,30 140,100' BMP3:"$work/stit.bmp"
db=$app/Zemboria.cds
"$bin/cdstool" new "$db" >/dev/null
rtf "Sn\\'ec\\'9ekov\\'e1 hora" "Nejvy\\'9a\\'9a\\'ed hora Krkono\\'9a, 1603 m n. m. Na vrcholu stoj\\'ed kaple a meteorologick\\'e1 stanice." >"$work/1.rtf"
rtf "Lomnick\\'fd \\'9at\\'edt" "Druh\\'fd nejvy\\'9a\\'9a\\'ed vrchol Tater, 2634 m n. m., s observato\\'f8\\'ed a lanovkou." >"$work/2.rtf"
rtf "Brno" "Moravsk\\'e9 m\\'ecsto na soutoku Svratky a Svitavy." >"$work/3.rtf"
"$bin/cdstool" add "$db" "Sněžka" --rtf "$work/1.rtf" --picture "$work/hora.bmp" >/dev/null
"$bin/cdstool" add "$db" "Lomnický štít" --rtf "$work/2.rtf" --picture "$work/stit.bmp" >/dev/null
"$bin/cdstool" add "$db" "Brno" --rtf "$work/3.rtf" >/dev/null

cz "$bin/cdstool" report "$db" pictures "$work/pictures.pdf"
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/pictures.pdf" "$out/report-pictures"

(cd "$app" && LANG=cs_CZ.UTF-8 exec ./zemboria) >"$work/editor.log" 2>&1 &
editor_pid=$!
main=$(wait_window "Zemboria datab editor")
sleep 1
xdotool windowfocus --sync "$main"
xdotool key --delay 150 alt+s t
sleep 0.5
xdotool key --delay 150 Down Return   # the entries report
preview=$(wait_window "Datab.*ze Zemboria.cds")
xdotool windowsize "$preview" 760 820
sleep 1.5
import -window "$preview" "$out/zemboria-preview.png"
xdotool windowfocus --sync "$preview"
xdotool key Escape
