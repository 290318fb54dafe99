#!/usr/bin/python3
# Looks at the program through AT-SPI, as a screen reader would, for the
# accessibility end-to-end test. Commands:
#   atspi_probe.py ping               "ok" once the registry answers
#   atspi_probe.py tree               the program's tree, one object a line:
#                                     depth|role|name|states (checked, focused, selected, disabled)
#   atspi_probe.py do ROLE NAME       runs the first action of the first such object ("done" or "missing")
#   atspi_probe.py do-last ROLE NAME  the same for the last one (a dialog's, as dialogs follow the main window)
#   atspi_probe.py value ROLE NAME    the object's current value
#   atspi_probe.py description ROLE NAME  the object's description (a button label's function)
import sys

import pyatspi

APP = "kvo-tarvo"
SHOWN = [(pyatspi.STATE_CHECKED, "checked"), (pyatspi.STATE_FOCUSED, "focused"),
         (pyatspi.STATE_SELECTED, "selected")]


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == APP:
            return app
    return None


def walk(obj, depth, visit):
    visit(obj, depth)
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, visit)


def states(obj):
    s = obj.getState()
    out = [name for state, name in SHOWN if s.contains(state)]
    if not s.contains(pyatspi.STATE_ENABLED):
        out.append("disabled")
    return ",".join(out)


def find(role, name, last=False):
    app = program()
    found = []
    if app is not None:
        walk(app, 0, lambda o, d: found.append(o) if o.getRoleName() == role and o.name == name else None)
    return (found[-1] if last else found[0]) if found else None


def main(args):
    if args[:1] == ["ping"]:
        pyatspi.Registry.getDesktop(0).childCount
        print("ok")
    elif args[:1] == ["tree"]:
        app = program()
        if app is not None:
            walk(app, 0, lambda o, d: print("%d|%s|%s|%s" % (d, o.getRoleName(), o.name, states(o))))
    elif len(args) == 3 and args[0] in ("do", "do-last"):
        obj = find(args[1], args[2], args[0] == "do-last")
        if obj is None:
            print("missing")
            return
        obj.queryAction().doAction(0)
        print("done")
    elif len(args) == 3 and args[0] == "value":
        obj = find(args[1], args[2])
        print("missing" if obj is None else obj.queryValue().currentValue)
    elif len(args) == 3 and args[0] == "description":
        obj = find(args[1], args[2])
        print("missing" if obj is None else obj.description)
    else:
        print("usage: atspi_probe.py ping | tree | do ROLE NAME | do-last ROLE NAME | value ROLE NAME | description ROLE NAME", file=sys.stderr)
        sys.exit(2)


main(sys.argv[1:])
