#!/usr/bin/env bash
# Every window of the editor opens wholly on the screen: at twice the size (QT_SCALE_FACTOR=2 on
# a 1280 x 1024 screen, "scale2") or on a 1024 x 768 screen ("small"). Each window is opened from
# the keyboard and its geometry checked against the screen's. With OUT_DIR, the screenshots of the
# main window, the editor dialog, the help window and the preview are kept there as well.
# usage: e2e_screens.sh BIN_DIR CLOSE_WINDOW_TOOL scale2|small [OUT_DIR]
set -euo pipefail
bin=$(cd "$1" && pwd)
close_window=$2
mode=$3
out=${4:-}
case $mode in
    scale2) screen=1280x1024x24; export QT_SCALE_FACTOR=2; suffix=-scale2 ;;
    small) screen=1024x768x24; unset QT_SCALE_FACTOR; suffix=-1024x768 ;;
    *) echo "usage: $0 BIN_DIR CLOSE_WINDOW_TOOL scale2|small [OUT_DIR]" >&2; exit 2 ;;
esac
[ -n "$out" ] && out=$(mkdir -p "$out" && cd "$out" && pwd)
source "$(dirname "$0")/e2e_lib.sh"
screen_w=${screen%%x*}
screen_h=${screen#*x}
screen_h=${screen_h%%x*}

convert -size 280x150 gradient:'#fdf6e3'-'#93a1a1' -fill '#b58900' -draw 'circle 70,75 70,30' \
    -fill '#268bd2' -draw 'polygon 130,130 200,30 270,130' BMP3:"$work/hora.bmp"
printf '%s' '{\rtf1\ansi\ansicpg1250\deff0{\fonttbl{\f0\fswiss Arial;}}\pard\f0\fs28\b Sn\'"'"'ec\'"'"'9ekov\'"'"'e1 hora\b0\fs20\par\pard Nejvy\'"'"'9a\'"'"'9a\'"'"'ed hora \i Krkono\'"'"'9a\i0 , 1603 m n. m.\par}' >"$work/hora.rtf"
cdstool new "$app/Zemboria.cds" >/dev/null
cdstool add "$app/Zemboria.cds" Brno >/dev/null
cdstool add "$app/Zemboria.cds" Praha >/dev/null
cdstool add "$app/Zemboria.cds" "Aš" --rtf "$work/hora.rtf" --picture "$work/hora.bmp" >/dev/null

# Fails unless the window $1 (titled $2) lies wholly on the screen; keeps its screenshot.
on_screen() {
    local window=$1 title=$2 name=$3
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "  $title: ${WIDTH}x${HEIGHT} at $X,$Y"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_w" ] &&
        [ $((Y + HEIGHT)) -le "$screen_h" ] ||
        fail "\"$title\" is ${WIDTH}x${HEIGHT} at $X,$Y: not wholly on the ${screen_w}x${screen_h} screen"
    case $name in
        main | detail | help | preview)
            [ -n "$out" ] && import -window "$window" "$out/zemboria-$name$suffix.png" ;;
    esac
    return 0
}

# Opens a window with keys to the main window, checks it and closes it with $4.
check_window() {
    local keys=$1 title=$2 name=$3 close=$4 window
    keys_to "$main" xdotool key --delay 100 $keys
    window=$(wait_window "$title")
    on_screen "$window" "$title" "$name"
    keys_to "$window" xdotool key $close
    wait_gone "$title"
}

start_editor
main=$(wait_window "Zemboria datab editor")
on_screen "$main" "Zemboria datab editor" main
check_window "ctrl+Tab Tab Tab space" Detail detail Escape  # Aš has a picture: a stop more
check_window "alt+h" Find find Escape
check_window "alt+p Down Return" Pomoc help Return
check_window "alt+p Return" About about Return
check_window "alt+s t Return" "Seznam klíčů databáze Zemboria.cds" preview Escape
check_window "alt+s s" "Print Setup" printer-setup Escape
check_window "ctrl+o" Open open Escape
check_window "Tab Tab space" Mazanie question Escape  # from "Přidej" on to "Smaž"

"$close_window" "$main"
wait_editor_end
echo "end to end, windows on a $mode screen: passed"
