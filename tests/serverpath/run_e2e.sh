#!/bin/bash
# Runs the serverpath journey in its own X server and D-Bus session (for the accessibility bus).
# Usage: run_e2e.sh --tool PATH --engine PATH [--cdstool PATH] [--screenshots DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
missing=()
for tool in xvfb-run dbus-run-session xdotool xwininfo import; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -x /usr/libexec/at-spi-bus-launcher ] || missing+=("at-spi-bus-launcher (at-spi2-core)")
# The system Python carries the D-Bus bindings.
/usr/bin/python3 -c 'import dbus' 2>/dev/null || missing+=("python3-dbus")
if [ ${#missing[@]} -gt 0 ]; then
    echo "serverpath journey cannot run, missing: ${missing[*]}" >&2
    exit 1
fi
# The journey needs real X windows, whatever the caller set for in-process tests.
export QT_QPA_PLATFORM=xcb
# The desktop services under it (accessibility bus, settings caches) keep their files in private
# folders, not in the user's.
user=$(mktemp -d)
trap 'rm -rf "$user"' EXIT
mkdir -p "$user/config" "$user/cache" "$user/state"
export XDG_CONFIG_HOME=$user/config XDG_CACHE_HOME=$user/cache XDG_STATE_HOME=$user/state
export XDG_RUNTIME_DIR=$user
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    dbus-run-session -- /usr/bin/python3 "$here/e2e_serverpath.py" "$@"
