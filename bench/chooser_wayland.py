#!/usr/bin/python3
"""Times the picker's folder chooser in a Wayland session (GNOME's, nested:
scripts/wsession), as a screen reader hears it, against the same portal call
made by hand, alternately; and the picker's start as a native Wayland client
against its start on XWayland.

  chooser_wayland.py RUNS KELODROP OUTER_DISPLAY

Run inside the session (its WAYLAND_DISPLAY, DISPLAY, DBUS_SESSION_BUS_ADDRESS);
OUTER_DISPLAY is the X server the compositor is nested on, where xdotool
presses Return. Every time is from the step (the key, the call, the exec) to
the AT-SPI event that tells it:
  picker_chooser_focused MS    Return -> the chooser is shown, the active window
  hand_chooser_focused MS      gdbus OpenFile (no parent) -> the same
  native_start_active MS       exec -> the native picker is the active window
  xwayland_start_active MS     exec -> the picker on XWayland is active
(medians). A measurement, never a test: it fails only where a step never
happens.
"""
import os
import statistics
import subprocess
import sys
import threading
import time

import pyatspi
from gi.repository import GLib

CHOOSER = "xdg-desktop-portal-gnome"
PICKER = "KeloDrop"
MESSAGE = "記録を消したい画像が入ったフォルダを選んでください（すぐ下の PNG・JPG・WebP を上書きします）"
PROMPT = "このフォルダの画像を消す"
LIMIT = 20.0


class Heard:
    """The first time each (application, kind) was heard since reset()."""

    def __init__(self):
        self.lock = threading.Condition()
        self.times = {}

    def reset(self):
        with self.lock:
            self.times = {}

    def note(self, key):
        with self.lock:
            self.times.setdefault(key, time.monotonic())
            self.lock.notify_all()

    def wait(self, key):
        with self.lock:
            if not self.lock.wait_for(lambda: key in self.times, LIMIT):
                print(f"chooser_wayland: never heard {key}", file=sys.stderr, flush=True)
                os._exit(1)
            return self.times[key]


heard = Heard()


def listener(event):
    try:
        app = event.host_application.name
    except Exception:
        return
    if app not in (CHOOSER, PICKER):
        return
    if event.type == "window:activate" or (event.type == "object:state-changed:active" and event.detail1 == 1):
        heard.note((app, "active"))
    elif event.type == "object:state-changed:active" and event.detail1 == 0:
        heard.note((app, "inactive"))


def key(outer, name):
    subprocess.run(["xdotool", "key", name], env=dict(os.environ, DISPLAY=outer), check=True)


def start_picker(kelodrop, session_type):
    environment = dict(os.environ, XDG_SESSION_TYPE=session_type, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    heard.reset()
    begin = time.monotonic()
    picker = subprocess.Popen([kelodrop], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return picker, heard.wait((PICKER, "active")) - begin


def end(picker):
    picker.kill()
    picker.wait()


def hand_call():
    """OpenFile as a program with no window to name would make it."""
    options = "{'handle_token': <'bench%d'>, 'directory': <true>, 'multiple': <false>, 'modal': <true>, " \
              "'accept_label': <'%s'>}" % (int(time.monotonic() * 1000), PROMPT)
    out = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.portal.Desktop",
                          "--object-path", "/org/freedesktop/portal/desktop", "--method",
                          "org.freedesktop.portal.FileChooser.OpenFile", "", MESSAGE, options],
                         capture_output=True, text=True, check=True).stdout
    return out.split("'")[1]


def close_request(path):
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.portal.Desktop", "--object-path",
                    path, "--method", "org.freedesktop.portal.Request.Close"], capture_output=True)


def measure(runs, kelodrop, outer, out):
    time.sleep(1)  # the listener registered
    picker_focused, hand_focused, native_start, xwayland_start = [], [], [], []
    for _ in range(runs):
        picker, started = start_picker(kelodrop, "x11")
        xwayland_start.append(started)
        end(picker)
        picker, started = start_picker(kelodrop, "wayland")
        native_start.append(started)
        time.sleep(0.3)
        heard.reset()
        begin = time.monotonic()
        key(outer, "Return")
        picker_focused.append(heard.wait((CHOOSER, "active")) - begin)
        key(outer, "Escape")
        heard.wait((PICKER, "active"))
        end(picker)

        heard.reset()
        begin = time.monotonic()
        request = hand_call()
        hand_focused.append(heard.wait((CHOOSER, "active")) - begin)
        close_request(request)
        time.sleep(0.5)
    for name, values in (("picker_chooser_focused", picker_focused), ("hand_chooser_focused", hand_focused),
                         ("native_start_active", native_start),
                         ("xwayland_start_active", xwayland_start)):
        print(f"{name} {statistics.median(values) * 1000:.1f}", file=out, flush=True)
    GLib.idle_add(pyatspi.Registry.stop)


def main(argv):
    runs, kelodrop, outer = int(argv[1]), argv[2], argv[3]
    pyatspi.Registry.registerEventListener(listener, "object:state-changed", "window:activate")
    threading.Thread(target=measure, args=(runs, kelodrop, outer, sys.stdout), daemon=True).start()
    pyatspi.Registry.start()


if __name__ == "__main__":
    main(sys.argv)
