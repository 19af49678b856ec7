#!/bin/sh
# Runs a program with the desktop's accessibility switched on, as a desktop
# with a screen reader has it: inside a D-Bus session (dbus-run-session), the
# accessibility bus is started and its IsEnabled set, which Qt's AT-SPI bridge
# waits for before it registers the program's windows.
set -e
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
exec "$@"
