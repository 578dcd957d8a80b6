#!/usr/bin/env bash
# Takes the editor's screenshots for the README: the main window with a picture and a formatted
# description, the editor dialog, the About box, the help window and the find dialog over the main
# window after a hit. usage: screenshots.sh BIN_DIR OUT_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
screen=1024x768x24
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

convert -size 280x150 gradient:'#fdf6e3'-'#93a1a1' -fill '#b58900' -draw 'circle 70,75 70,30' \
    -fill '#268bd2' -draw 'polygon 130,130 200,30 270,130' BMP3:"$work/hora.bmp"
printf '%s' '{\rtf1\ansi\ansicpg1250\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times New Roman;}}{\colortbl;\red200\green0\blue0;\red0\green0\blue160;}\pard\f0\fs28\b Sn\'"'"'ec\'"'"'9ekov\'"'"'e1 hora\b0\fs20\par\pard Nejvy\'"'"'9a\'"'"'9a\'"'"'ed hora \i Krkono\'"'"'9a\i0 , \cf1 1603 m\cf0  n. m.\par\pard\f1\cf2 Na vrcholu stoj\'"'"'ed kaple sv. Vav\'"'"'f8ince a pol\'"'"'9ask\'"'"'e1 meteorologick\'"'"'e1 stanice.\cf0\par}' >"$work/hora.rtf"
"$bin/cdstool" new "$app/Zemboria.cds" >/dev/null
"$bin/cdstool" add "$app/Zemboria.cds" "Brno" >/dev/null
"$bin/cdstool" add "$app/Zemboria.cds" "Praha" >/dev/null
"$bin/cdstool" add "$app/Zemboria.cds" "Sněžka" --rtf "$work/hora.rtf" --picture "$work/hora.bmp" >/dev/null
"$bin/cdstool" add "$app/Zemboria.cds" "Černá hora" >/dev/null

(cd "$app" && exec ./zemboria) >"$work/editor.log" 2>&1 &
editor_pid=$!
main=$(wait_window "Zemboria datab editor")
sleep 1
# "Sněžka" is last in key order: the fourth row of the key list.
xdotool mousemove --window "$main" 60 182 click 1
sleep 1
import -window "$main" "$out/zemboria-main.png"
xdotool mousemove --window "$main" 340 66 click 1   # "Změň"
detail=$(wait_window Detail)
sleep 1
import -window "$detail" "$out/zemboria-detail.png"
xdotool windowfocus --sync "$detail" key Escape
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Detail$' >/dev/null 2>&1 || break; sleep 0.1; done

# The About box and the help window, opened from the menu "Pomoc" with the keyboard.
xdotool windowfocus --sync "$main" key alt+p Return
about=$(wait_window About)
sleep 1
import -window "$about" "$out/zemboria-about.png"
xdotool windowfocus --sync "$about" key Return
for _ in $(seq 50); do xdotool search --onlyvisible --name '^About$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool windowfocus --sync "$main" key alt+p Down Return
help=$(wait_window Pomoc)
sleep 1
import -window "$help" "$out/zemboria-help.png"
xdotool windowfocus --sync "$help" key Return   # OK has the focus
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Pomoc$' >/dev/null 2>&1 || break; sleep 0.1; done

# The find dialog above the main window, after "kaple" was found in the current description.
xdotool windowfocus --sync "$main" key alt+h
finder=$(wait_window Find)
xdotool windowfocus --sync "$finder"
xdotool type --delay 20 "kaple"
xdotool key Return
sleep 1
geometry() { xdotool getwindowgeometry --shell "$1"; }
eval "$(geometry "$main" | sed 's/^/M_/')"
eval "$(geometry "$finder" | sed 's/^/F_/')"
left=$((M_X < F_X ? M_X : F_X)); top=$((M_Y < F_Y ? M_Y : F_Y))
right=$((M_X + M_WIDTH > F_X + F_WIDTH ? M_X + M_WIDTH : F_X + F_WIDTH))
bottom=$((M_Y + M_HEIGHT > F_Y + F_HEIGHT ? M_Y + M_HEIGHT : F_Y + F_HEIGHT))
import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
    "$out/zemboria-find.png"
