# Shared by the end-to-end journeys: a private Xvfb, a program folder in a temporary folder with
# the editor, its engine and help file, and helpers that drive windows with xdotool.
# Source it after setting `bin` (the build's program folder) and, for journeys that close windows,
# `close_window` (the tool that closes a window through its close box); `screen` may give the
# screen's size (default 1024x768x24). Leaves `app` (the program folder) and `work`.
work=$(mktemp -d)
app=$work/app
xvfb_pid=
editor_pid=

cleanup() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    # What was on the screen says which step went astray.
    if [ -n "${DISPLAY:-}" ]; then
        xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null |
            sed 's/^/  window: /' >&2 || true
    fi
    [ -f "$work/editor.log" ] && sed 's/^/  editor: /' "$work/editor.log" >&2
    [ -s "$work/xvfb.log" ] && sed 's/^/  xvfb: /' "$work/xvfb.log" >&2
    exit 1
}

mkdir -p "$app" "$work/xdg" "$work/config" "$work/cache" "$work/state"
cp "$bin/zemboria" "$bin/MIDAS.DLL" "$bin/zembor_hlp.RTF" "$app/"
export XDG_DATA_HOME=$work/xdg
# The file dialog's history, caches and runtime files stay out of the user's folders too.
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_STATE_HOME=$work/state
export XDG_RUNTIME_DIR=$work
export QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME

# A display number of our own. Xvfb's lock file decides who owns a number, and it holds the
# winner's process id: a journey uses its display only once the lock names its own server, so two
# journeys drawing the same number never share a server. (-displayfd takes no lock, and a server
# that is shutting down then removes the socket of a number just given out again.) -noreset: a
# client that connects while the server resets after its last client left is turned away.
start_xvfb() {
    local n lock
    for _ in $(seq 20); do
        n=$((100 + RANDOM % 800))
        lock=/tmp/.X$n-lock
        [ -e "$lock" ] && continue
        Xvfb ":$n" -screen 0 "${screen:-1024x768x24}" -nolisten tcp -noreset \
            2>>"$work/xvfb.log" &
        xvfb_pid=$!
        for _ in $(seq 100); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            if [ "$({ tr -dc 0-9 <"$lock"; } 2>/dev/null)" = "$xvfb_pid" ] &&
                xdpyinfo -display ":$n" >/dev/null 2>&1; then
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    done
    fail "Xvfb did not start"
}
start_xvfb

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

# Waits up to 20 seconds for a command to succeed: what the editor does after a dialog has closed
# (a save, a load) may still be under way when the dialog is gone.
wait_until() {
    local what=$1
    shift
    for _ in $(seq 200); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "$what"
}

# Whether the database file $1 holds exactly the keys $2 (one per line).
keys_are() {
    [ "$("$bin/cdstool" keys "$1" 2>/dev/null)" = "$2" ]
}

# Whether the window titled exactly $2 is gone within $1 seconds.
gone_within() {
    for _ in $(seq $(($1 * 10))); do
        xdotool search --onlyvisible --name "^$2\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

wait_gone() {
    gone_within 20 "$1" || fail "window \"$1\" stayed open"
}

# start_editor [ARGUMENT...]: the arguments go on the editor's command line.
start_editor() {
    (cd "$app" && exec ./zemboria "$@") >"$work/editor.log" 2>&1 &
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

