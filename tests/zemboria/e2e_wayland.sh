#!/usr/bin/env bash
# The editor on a Wayland desktop: a real compositor (weston, headless, with XWayland) and no
# platform chosen by the user. The editor must run through XWayland, where a program may ask for
# its own window's place, and the main window must ask for the place its settings give.
# usage: e2e_wayland.sh BIN_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
work=$(mktemp -d)
weston_pid=
editor_pid=
cleanup() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for log in weston editor; do
        [ -s "$work/$log.log" ] && sed "s/^/  $log: /" "$work/$log.log" | tail -20 >&2
    done
    exit 1
}

mkdir -p "$work/app" "$work/run" "$work/xdg"
chmod 700 "$work/run"
cp "$bin/zemboria" "$bin/MIDAS.DLL" "$bin/zembor_hlp.RTF" "$work/app/"
printf '[Form]\nTop=200\nLeft=300\n' >"$work/app/zemboria.INI"
export XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/xdg
"$bin/cdstool" new "$work/app/Zemboria.cds" >/dev/null
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME DISPLAY WAYLAND_DISPLAY

socket=zb-wayland-$$
weston --backend=headless-backend.so --xwayland --socket="$socket" --width=1280 --height=1024 \
    --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
display=
for _ in $(seq 100); do
    display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log")
    [ -n "$display" ] && [ -S "$work/run/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || fail "weston did not start"
    sleep 0.1
done
[ -n "$display" ] || fail "weston offers no X server"

(cd "$work/app" && exec env WAYLAND_DISPLAY="$socket" DISPLAY="$display" XDG_SESSION_TYPE=wayland \
    ./zemboria) >"$work/editor.log" 2>&1 &
editor_pid=$!
window=
for _ in $(seq 200); do
    window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Zemboria datab editor$' \
        2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended"
    sleep 0.1
done
[ -n "$window" ] || fail "the main window is not an X window: the editor did not run through XWayland"

# The compositor's own X window manager (weston's) places new X windows itself; the desktops'
# managers (GNOME's, KDE's) honour the position a window asks for. What the editor asks for is the
# saved position, given as the user's: that is what reaches the X server.
hints=$(DISPLAY=$display xprop -id "$window" WM_NORMAL_HINTS)
grep -q "user specified location: 300, 200" <<<"$hints" ||
    fail "the main window does not ask for its saved position 300,200: $hints"
echo "the editor runs through XWayland on a Wayland desktop and asks for its saved position"
