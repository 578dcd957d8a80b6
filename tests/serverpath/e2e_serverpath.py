"""End-to-end journey of serverpath in a real X server.

Run inside Xvfb and a D-Bus session (see run_e2e.sh). The real program is started from a folder
holding MIDAS.DLL, its labels and message are read through the accessibility tree (AT-SPI) as a
screen reader would, the button is pressed with the keyboard, the five keys are checked on disk,
and cdstool, from a folder of its own without an engine, shows that the store now finds the engine
through the registration.
"""

import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

import dbus

TITLE = "Serverpath   (versie16 mei 2003)"
KEYS = [
    ("CLSID", "{9E8D2FA1-591C-11D0-BF52-0020AF32BD64}", "InProcServer32"),
    ("CLSID", "{9E8D2FA3-591C-11D0-BF52-0020AF32BD64}", "InProcServer32"),
    ("CLSID", "{9E8D2FA5-591C-11D0-BF52-0020AF32BD64}", "InProcServer32"),
    ("CLSID", "{9E8D2FA7-591C-11D0-BF52-0020AF32BD64}", "InProcServer32"),
    ("TypeLib", "{83F57D68-CA9A-11D2-9088-00C04FA35CFA}", "1.0", "0", "win32"),
]
ACCESSIBLE = "org.a11y.atspi.Accessible"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def expect(condition, message):
    if not condition:
        fail(message)


def wait_for(what, probe, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            result = probe()
        except dbus.DBusException:
            result = None
        if result:
            return result
        time.sleep(0.1)
    fail("timed out waiting for " + what)


# The value file layout of docs/registry.md.
def value_path(root, key):
    return os.path.join(root, "HKEY_CLASSES_ROOT", *key, "%value")


def write_string_value(root, key, text):
    path = value_path(root, key)
    os.makedirs(os.path.dirname(path))
    data = text.encode() + b"\0"
    with open(path, "wb") as f:
        f.write(b"ZBRV" + struct.pack("<II", 1, len(data)) + data)


def read_value(root, key):
    with open(value_path(root, key), "rb") as f:
        raw = f.read()
    expect(raw[:4] == b"ZBRV", "value file of %s has no magic" % "\\".join(key))
    kind, length = struct.unpack("<II", raw[4:12])
    return kind, raw[12:12 + length]


class Accessibility:
    def __init__(self):
        address = dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(
            dbus_interface="org.a11y.Bus")
        self.bus = dbus.bus.BusConnection(address)

    def node(self, ref):
        return self.bus.get_object(ref[0], ref[1])

    def children(self, ref):
        return [tuple(c) for c in self.node(ref).GetChildren(dbus_interface=ACCESSIBLE)]

    def name(self, ref):
        return str(self.node(ref).Get(ACCESSIBLE, "Name",
                                      dbus_interface="org.freedesktop.DBus.Properties"))

    def role(self, ref):
        return str(self.node(ref).GetRoleName(dbus_interface=ACCESSIBLE))

    ROOT = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")

    def registry_answers(self):
        self.children(self.ROOT)
        return True

    def top_levels(self, application):
        for app in self.children(self.ROOT):
            if self.name(app) == application:
                return self.children(app)
        return []

    def window(self, application, title):
        for top in self.top_levels(application):
            if self.name(top) == title:
                return top
        return None

    def texts(self, ref, role):
        found = []
        for child in self.children(ref):
            if self.role(child) == role:
                found.append(self.name(child))
            found.extend(self.texts(child, role))
        return found


def x_window(title):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title.replace("(", "\\(")
                          .replace(")", "\\)")], capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def geometry(window_id):
    info = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True).stdout
    values = {}
    for line in info.splitlines():
        if ":" in line:
            name, _, value = line.strip().partition(":")
            values[name] = value.strip()
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def screenshot(window_id, path):
    if path:
        subprocess.run(["import", "-window", window_id, path], check=True)


def press_repair(a11y, engine_path, what):
    """Presses the button with Enter; returns the message, which must name engine_path."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=True)
    message = wait_for(what, lambda: a11y.window("serverpath", "serverpath"))
    expected = "Registry-settings aangepast.\r\nMIDAS.DLL wordt nu gezocht in: " + engine_path
    texts = wait_for(what + " text", lambda: a11y.texts(message, "label"))
    expect(expected in texts, "message %r, expected %r" % (texts, expected))
    return message


def close_message(a11y, what):
    subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=True)
    wait_for(what + " to close", lambda: a11y.window("serverpath", "serverpath") is None or None)


def expect_registered(registry, engine_path, when):
    for key in KEYS:
        kind, data = read_value(registry, key)
        expect((kind, data) == (1, engine_path.encode() + b"\0"),
               "%s holds %r of type %d %s" % ("\\".join(key), data, kind, when))


def run_cdstool(cdstool, env, *args):
    return subprocess.run([cdstool, *args], env=env, capture_output=True, text=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--cdstool")
    parser.add_argument("--screenshots", help="folder for the window pictures")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="zb-serverpath-e2e-")
    tool = None
    try:
        tool_folder = os.path.join(work, "tool folder")
        os.makedirs(tool_folder)
        shutil.copy2(args.tool, os.path.join(tool_folder, "serverpath"))
        shutil.copy2(args.engine, os.path.join(tool_folder, "MIDAS.DLL"))
        engine_path = os.path.join(tool_folder, "MIDAS.DLL")
        data_home = os.path.join(work, "data")
        registry = os.path.join(data_home, "registry")
        moved = "/moved/away/MIDAS.DLL"
        write_string_value(registry, KEYS[0], moved)
        env = dict(os.environ, XDG_DATA_HOME=data_home)

        cdstool = None
        if args.cdstool:
            cdstool = os.path.join(work, "cli", "cdstool")
            os.makedirs(os.path.dirname(cdstool))
            shutil.copy2(args.cdstool, cdstool)
            before = run_cdstool(cdstool, env, "new", os.path.join(work, "before.cds"))
            expect(before.returncode != 0 and "Error loading MIDAS.DLL" in before.stderr,
                   "with the engine registered at a moved path the store must fail: %r" %
                   (before.stderr,))

        # The accessibility registry must be up before the tool starts: a program that finds no
        # registry when it starts is never listed, which left the journey waiting on a busy machine.
        a11y = Accessibility()
        wait_for("the accessibility registry", a11y.registry_answers)
        tool = subprocess.Popen([os.path.join(tool_folder, "serverpath")], cwd=work,
                                env=dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
        window = wait_for("the tool's window", lambda: a11y.window("serverpath", TITLE))
        first_labels = [
            "Op dit moment verwijst de registratie naar:", moved,
            "Dit zal worden gewijzigd in:", engine_path]
        wait_for("the labels to be filled",
                 lambda: a11y.texts(window, "label") == first_labels)
        expect(a11y.texts(window, "push button") == ["Start Serverpath"], "one button")

        window_id = wait_for("the X window", lambda: x_window(TITLE))
        x, y, width, height = geometry(window_id)
        expect((width, height) == (431, 138), "client size %dx%d" % (width, height))
        root_id = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True,
                                 text=True).stdout.split()
        screen_w, screen_h = int(root_id[0]), int(root_id[1])
        expect((x, y) == ((screen_w - 439) // 2, (screen_h - 165) // 2),
               "centred on the screen, got %d,%d" % (x, y))
        screenshot(window_id, args.screenshots and os.path.join(args.screenshots, "serverpath.png"))

        message = press_repair(a11y, engine_path, "the message")
        expect(a11y.texts(message, "push button") == ["OK"], "the message has one OK button")
        message_id = wait_for("the message X window", lambda: x_window("serverpath"))
        mx, my, mw, mh = geometry(message_id)
        expect((mx, my) == ((screen_w - mw) // 2, (screen_h - mh) // 2),
               "message centred on the screen, got %d,%d for %dx%d" % (mx, my, mw, mh))
        screenshot(message_id,
                   args.screenshots and os.path.join(args.screenshots, "serverpath-message.png"))
        close_message(a11y, "the message")
        expect_registered(registry, engine_path, "after the repair")
        expect(a11y.texts(window, "label")[1] == moved,
               "the first label keeps the registration read at start")

        # The engine path is the program's folder at the time of the press, not at the start.
        renamed_folder = os.path.join(work, "renamed folder")
        os.rename(tool_folder, renamed_folder)
        engine_path = os.path.join(renamed_folder, "MIDAS.DLL")
        press_repair(a11y, engine_path, "the second message")
        close_message(a11y, "the second message")
        expect_registered(registry, engine_path, "after the folder was renamed")

        tool.send_signal(signal.SIGTERM)
        tool.wait(timeout=10)
        tool = None

        if cdstool:
            collection = os.path.join(work, "after.cds")
            created = run_cdstool(cdstool, env, "new", collection)
            expect(created.returncode == 0, "cdstool new after the repair: %r" % created.stderr)
            info = run_cdstool(cdstool, env, "info", collection)
            expect(info.returncode == 0 and "binary" in info.stdout,
                   "cdstool info after the repair: %r %r" % (info.stdout, info.stderr))
        print("serverpath journey passed" + ("" if cdstool else " (store check skipped)"))
    finally:
        if tool:
            tool.kill()
            tool.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
