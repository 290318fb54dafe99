#!/usr/bin/python3
# Stands in for logind on the bus that DBUS_SYSTEM_BUS_ADDRESS names: takes
# the name org.freedesktop.login1 and sends the Manager's PrepareForSleep
# signal once, with the argument given ("true": going to sleep, "false":
# woken up). Prints "ok" when the signal went out.
import sys

from gi.repository import Gio, GLib

if len(sys.argv) != 2 or sys.argv[1] not in ("true", "false"):
    sys.exit("usage: logind_stand_in.py true|false")
bus = Gio.bus_get_sync(Gio.BusType.SYSTEM, None)
bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
              GLib.Variant("(su)", ("org.freedesktop.login1", 4)), GLib.VariantType("(u)"),
              Gio.DBusCallFlags.NONE, -1, None)
bus.emit_signal(None, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                GLib.Variant("(b)", (sys.argv[1] == "true",)))
bus.flush_sync(None)
print("ok")
