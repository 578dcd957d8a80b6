"""Reads a program's windows through the accessibility bus (AT-SPI), as a screen reader does.

usage: a11y_check.py APPLICATION WINDOW [--dump] [--expect ROLE=NAME ...] [--selected NAME]
                     [--wait SECONDS]

Finds the top-level window named WINDOW of the application APPLICATION and walks its controls.
Fails (exit 1) when an interactive control has no accessible name, or when a control of the
given role and name (--expect, the name may be given as ROLE=NAME or ROLE=NAME|DESCRIPTION) is
not there, or when the selected row of a table does not read NAME (--selected). --dump prints
the tree.
"""

import argparse
import sys
import time

import pyatspi

# The roles a user reaches and works with: each needs a name that a screen reader can say.
INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE,
    pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU,
    pyatspi.ROLE_LINK, pyatspi.ROLE_IMAGE, pyatspi.ROLE_CANVAS, pyatspi.ROLE_SCROLL_PANE,
    pyatspi.ROLE_DOCUMENT_TEXT, pyatspi.ROLE_DOCUMENT_FRAME,
}
# Parts of a control that the control itself names (a table's cells and headers, a scroll
# bar's arrows): walked into for the dump, not required to carry names of their own.
CONTROL_PARTS = {pyatspi.ROLE_TABLE, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_SCROLL_BAR,
                 pyatspi.ROLE_LIST, pyatspi.ROLE_TREE_TABLE}


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def find_window(application, title, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None or app.name != application:
                continue
            for top in app:
                if top is not None and top.name == title and \
                        top.getState().contains(pyatspi.STATE_SHOWING):
                    return top
        time.sleep(0.2)
    fail('no window "%s" of "%s" on the accessibility bus' % (title, application))


# A table lists every cell of a collection that may hold a million rows: the first ones show
# how its rows read.
TABLE_CHILDREN = 40


def walk(node, depth=0, inside_part=False):
    yield node, depth, inside_part
    part = inside_part or node.getRole() in CONTROL_PARTS
    count = node.childCount
    if node.getRole() == pyatspi.ROLE_TABLE:
        count = min(count, TABLE_CHILDREN)
    for i in range(count):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1, part)


def showing(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("application")
    parser.add_argument("window")
    parser.add_argument("--dump", action="store_true")
    parser.add_argument("--expect", action="append", default=[])
    parser.add_argument("--selected", help="the name of the table cell that must be selected")
    parser.add_argument("--wait", type=float, default=20.0)
    args = parser.parse_args()

    window = find_window(args.application, args.window, args.wait)
    unnamed = []
    seen = []
    selected = []
    for node, depth, inside_part in walk(window):
        role = node.getRole()
        name = node.name or ""
        description = node.description or ""
        seen.append((node.getRoleName(), name, description))
        if args.selected is not None and role == pyatspi.ROLE_TABLE_CELL and \
                node.getState().contains(pyatspi.STATE_SELECTED):
            selected.append(name)
        if args.dump:
            print("%s%s \"%s\" [%s]" % ("  " * depth, node.getRoleName(), name, description))
        if role in INTERACTIVE and not inside_part and showing(node) and not name.strip():
            unnamed.append("%s at depth %d" % (node.getRoleName(), depth))
    for wanted in args.expect:
        role_name, _, rest = wanted.partition("=")
        name, _, description = rest.partition("|")
        if not any(r == role_name and n == name and (not description or d == description)
                   for r, n, d in seen):
            fail('"%s": no %s named "%s"%s; seen: %s' % (
                args.window, role_name, name,
                ' described "%s"' % description if description else "",
                [s for s in seen if s[0] == role_name]))
    if args.selected is not None and selected != [args.selected]:
        fail('"%s": the selected row reads %s, not "%s"' % (args.window, selected, args.selected))
    if unnamed:
        fail('"%s": controls without a name: %s' % (args.window, ", ".join(unnamed)))
    print('"%s": every control has a name' % args.window)


if __name__ == "__main__":
    main()
