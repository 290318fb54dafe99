#!/usr/bin/python3
# Starts a desktop entry the way GNOME's autostart does, through GLib's
# Gio.DesktopAppInfo, for the tests of the start at login.
#   desktop_entry_launch.py ENTRY OUT
# prints "refused" when GLib does not load the entry, else launches it and
# prints "started" once the program it ran wrote OUT (it is a test program
# that records its arguments there), or "silent" when nothing did so in 5 s.
import os
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio  # noqa: E402

entry, out = sys.argv[1], sys.argv[2]
try:
    info = Gio.DesktopAppInfo.new_from_filename(entry)
except TypeError:  # the constructor returned NULL
    info = None
if info is None:
    print("refused")
    sys.exit(0)
info.launch([], None)
deadline = time.monotonic() + 5
while time.monotonic() < deadline:
    if os.path.exists(out):
        print("started")
        sys.exit(0)
    time.sleep(0.02)
print("silent")
