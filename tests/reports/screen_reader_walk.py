#!/usr/bin/python3
"""Walks a window of a running program through the desktop's accessibility
bus (AT-SPI), as the Orca screen reader does: the window found by its title
among the program's windows, then every control a user can reach with the
keyboard, in tree order, with its role and the name Orca would speak.

    screen_reader_walk.py PID "WINDOW TITLE"

Prints one line per control, "role<TAB>spoken name<TAB>states", and exits 0
when every control has a name, 1 when one has none, 2 when the window is not
found. The spoken name is that of the label the control is labelled by, as
Orca prefers it, else the control's own name."""
import sys
import time

import pyatspi


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find_window(app, title):
    for window in app:
        if window is not None and window.name == title:
            return window
    return None


def is_ancestor(candidate, node):
    parent = node.parent
    while parent is not None:
        if parent == candidate:
            return True
        parent = parent.parent
    return False


def spoken_name(node):
    # A group's title labels the boxes inside it; it is said when the focus
    # enters the group, and each box then by its own name.
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets() > 0:
            label = relation.getTarget(0)
            if label is not None and label.name and not is_ancestor(label, node):
                return label.name
    return node.name or ""


def walk(node, out):
    for child in node:
        if child is None:
            continue
        states = child.getState()
        if states.contains(pyatspi.STATE_SHOWING) and (
                states.contains(pyatspi.STATE_FOCUSABLE)
                or child.getRole() == pyatspi.ROLE_PUSH_BUTTON):
            flags = [name for state, name in ((pyatspi.STATE_ENABLED, "enabled"),
                                              (pyatspi.STATE_FOCUSED, "focused"),
                                              (pyatspi.STATE_CHECKED, "checked"))
                     if states.contains(state)]
            out.append((child.getRoleName(), spoken_name(child), ",".join(flags)))
        # A table's cells are read as its rows; the walk stops at the table.
        if child.getRole() not in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST):
            walk(child, out)


def main():
    pid, title = int(sys.argv[1]), sys.argv[2]
    window = None
    # The program registers on the bus shortly after its window shows.
    deadline = time.monotonic() + 30
    while window is None and time.monotonic() < deadline:
        app = find_app(pid)
        window = find_window(app, title) if app is not None else None
        if window is None:
            time.sleep(0.5)
    if window is None:
        print("window not found: %s" % title, file=sys.stderr)
        return 2
    controls = []
    walk(window, controls)
    unnamed = 0
    print("%s\t%s\t" % (window.getRoleName(), window.name))
    for role, name, flags in controls:
        print("%s\t%s\t%s" % (role, name, flags))
        if not name.strip():
            unnamed += 1
    return 1 if unnamed or not controls else 0


if __name__ == "__main__":
    sys.exit(main())
