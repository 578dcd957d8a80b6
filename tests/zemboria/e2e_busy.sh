#!/usr/bin/env bash
# Keys typed while the editor is still busy with a file are kept: a collection chosen from the
# Open dialog's completion list on a slow disk (each sync waits), then at once the keys that press
# "Přidej". The Detail window must open, and the entry typed there must reach the file.
# usage: e2e_busy.sh BIN_DIR CLOSE_WINDOW_TOOL SLOW_DISK_LIBRARY
set -euo pipefail
bin=$(cd "$1" && pwd)
close_window=$2
slow_disk=$(realpath "$3")
source "$(dirname "$0")/e2e_lib.sh"

data=$work/data
mkdir -p "$data"
printf '{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs16 kocka\\par }' >"$work/alfa.rtf"
cdstool new "$app/Zemboria.cds" >/dev/null
cdstool new "$data/kniha.cds" >/dev/null
cdstool add "$data/kniha.cds" Alfa --rtf "$work/alfa.rtf" >/dev/null

# Only the editor gets the slow disk; a sanitizer build's runtime then is not the first library.
export ZB_SLOW_DISK_WHILE=$work/slow ZB_SLOW_DISK_MS=400
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
(cd "$app" && LD_PRELOAD=$slow_disk exec ./zemboria) >"$work/editor.log" 2>&1 &
editor_pid=$!
main=$(wait_window "Zemboria datab editor")
sleep 0.5

keys_to "$main" xdotool key ctrl+o
dialog=$(wait_window Open)
# Typed letter by letter, the name shows the completion list, which takes the Return.
keys_to "$dialog" xdotool key ctrl+a
xdotool type --delay 10 "$data/kniha.cds"
touch "$work/slow"
xdotool key Return
gone_within 10 Open || fail "the Open dialog did not take the file"
# The editor now saves its collection and loads the new one, each sync slowed.
keys_to "$main" xdotool key --delay 80 ctrl+Tab Tab space
detail=$(wait_window Detail)
rm -f "$work/slow"
keys_to "$detail" xdotool type --delay 20 "Beta"
xdotool key Return
wait_gone Detail
keys_to "$main" xdotool key --delay 100 alt+s u
wait_until "the entry typed after the busy open did not reach the file" \
    keys_are "$data/kniha.cds" "$(printf 'Alfa\nBeta')"
keys_to "$main" xdotool key alt+x
wait_editor_end
echo "keys typed while busy: passed"
