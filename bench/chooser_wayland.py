#!/usr/bin/python3
"""Times the picker's folder chooser in a Wayland session (GNOME's, nested:
scripts/wsession), as a screen reader hears it, against the same portal call
made by hand, alternately; and the picker's start as a native Wayland client
against its start on XWayland.

  chooser_wayland.py RUNS KELODROP OUTER_DISPLAY

Run inside the session (its WAYLAND_DISPLAY, DISPLAY, DBUS_SESSION_BUS_ADDRESS);
OUTER_DISPLAY is the X server the compositor is nested on, where xdotool
presses Return and the screen is read. Every time is from the step (the
key, the call, the exec) to what tells it, the screen or an AT-SPI event:
  picker_chooser_viewable MS   Return -> the chooser on the screen
  hand_chooser_viewable MS     gdbus OpenFile (no parent) -> the same
  picker_chooser_focused MS    Return -> the chooser is the active window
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
from PIL import ImageChops, ImageGrab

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


def screen(outer):
    return ImageGrab.grab(xdisplay=outer)


# Where the chooser comes up and the picker never stands on the 1280x800
# screen of scripts/wsession: the two ends of the band the chooser takes
# (GNOME's is nearly as wide as the screen, attached below the picker's
# title bar or centred alike), clear of the picker (some 440 px wide, at
# mutter's place at the top left, x 200), which itself shows the chooser's
# message as soon as it is asked for.
BANDS = ((0, 300, 150, 550), (1130, 300, 1280, 550))


def until_changed(outer, before, begin):
    while True:
        now = screen(outer)
        if any(ImageChops.difference(now.crop(band), before.crop(band)).getbbox() for band in BANDS):
            return time.monotonic() - begin
        if time.monotonic() - begin > LIMIT:
            print("chooser_wayland: the chooser never came up", file=sys.stderr, flush=True)
            os._exit(1)


def key(outer, name):
    subprocess.run(["xdotool", "key", name], env=dict(os.environ, DISPLAY=outer), check=True)


def start_picker(kelodrop, session_type):
    """The picker started and active, and the time that took."""
    environment = dict(os.environ, XDG_SESSION_TYPE=session_type, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    heard.reset()
    begin = time.monotonic()
    picker = subprocess.Popen([kelodrop], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return picker, heard.wait((PICKER, "active")) - begin


def end(picker):
    picker.kill()
    picker.wait()


def hand_call_started():
    """OpenFile as a program with no window to name would make it."""
    options = "{'handle_token': <'bench%d'>, 'directory': <true>, 'multiple': <false>, 'modal': <true>, " \
              "'accept_label': <'%s'>}" % (int(time.monotonic() * 1000), PROMPT)
    return subprocess.Popen(["gdbus", "call", "--session", "--dest", "org.freedesktop.portal.Desktop",
                             "--object-path", "/org/freedesktop/portal/desktop", "--method",
                             "org.freedesktop.portal.FileChooser.OpenFile", "", MESSAGE, options],
                            stdout=subprocess.PIPE, text=True)


def close_request(path):
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.portal.Desktop", "--object-path",
                    path, "--method", "org.freedesktop.portal.Request.Close"], capture_output=True)


def measure(runs, kelodrop, outer, out):
    time.sleep(1)  # the listener registered
    picker_viewable, picker_focused, hand_viewable, native_start, xwayland_start = [], [], [], [], []
    for _ in range(runs):
        picker, started = start_picker(kelodrop, "x11")
        xwayland_start.append(started)
        end(picker)
        time.sleep(0.5)
        picker, started = start_picker(kelodrop, "wayland")
        native_start.append(started)
        time.sleep(0.3)
        before = screen(outer)
        heard.reset()
        begin = time.monotonic()
        key(outer, "Return")
        picker_viewable.append(until_changed(outer, before, begin))
        picker_focused.append(heard.wait((CHOOSER, "active")) - begin)
        key(outer, "Escape")
        heard.wait((PICKER, "active"))
        end(picker)

        time.sleep(0.5)
        before = screen(outer)
        begin = time.monotonic()
        call = hand_call_started()
        hand_viewable.append(until_changed(outer, before, begin))
        close_request(call.communicate()[0].split("'")[1])
        time.sleep(0.5)
    for name, values in (("picker_chooser_viewable", picker_viewable), ("hand_chooser_viewable", hand_viewable),
                         ("picker_chooser_focused", picker_focused), ("native_start_active", native_start),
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
