#!/usr/bin/python3
"""What a screen reader sees of a running program, through AT-SPI.

  a11y_client.py tree APP ROLE NAME
      waits for an object of ROLE named NAME in APP, then prints APP's whole
      accessible tree as JSON (role, name, description, states, actions,
      children)
  a11y_client.py press APP ROLE NAME
      waits for that object, then runs its "Press" action and waits until
      the object is no longer pressed down
  a11y_client.py shown APP ROLE TEXT
      waits for an object of ROLE named TEXT, or holding a label named TEXT,
      in any application named APP (a program may register more than once),
      then prints the process id of the application that shows it
  a11y_client.py focused APP ROW NAME
      waits until an object named NAME inside a group named ROW holds the
      keyboard focus
  a11y_client.py extents APP ROLE NAME
      waits for the first object of ROLE named NAME in APP that is laid out
      (of some size), then prints where it is in its window: "X Y WIDTH
      HEIGHT"; a point to click where the program tells no screen position
  a11y_client.py screen-extents APP ROLE NAME
      the same, on the screen: for programs that tell their screen position
      (Qt's window coordinates give a wrong width and height)
  a11y_client.py active APP
      waits until a window (frame or dialog) of APP is the active one, as
      the compositor or window manager tells it
  a11y_client.py activated APP SECONDS
      prints "listening", then waits at most SECONDS for APP to tell that a
      window of its own became the active one (what a screen reader speaks
      on as a window comes up with the keyboard: GTK 4 tells only this),
      and prints "activated"
  a11y_client.py listen APP SECONDS
      prints "listening", then for SECONDS every event of APP a screen
      reader speaks on (focus, focused state, name, description, children),
      one JSON line each: event type, the source's role and name, and the
      name of its parent
  a11y_client.py focus-comes APP [ROLE]
      prints "listening", then waits for the keyboard focus to come into APP
      (a focus event, or an object's focused state set, as a screen reader
      hears it), onto an object of ROLE where one is given, and prints the
      focused object's role and name as JSON

Each waits at most 20 seconds and ends with status 1 when the wait fails.
"""
import json
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 20.0


def applications(name):
    """Every application registered as NAME (a program may register more
    than once)."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            yield app


def application(name):
    return next(applications(name), None)


def children(node):
    return [c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None]


def walk(node, parent=None):
    yield node, parent
    for child in children(node):
        yield from walk(child, node)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def describe(node):
    return {
        "role": node.getRoleName(),
        "name": node.name,
        "description": node.description,
        "states": sorted(pyatspi.stateToString(s) for s in node.getState().getStates()),
        "actions": actions(node),
        "children": [describe(child) for child in children(node)],
    }


def poll(step):
    """Calls step() until it returns something other than None; objects that
    go away while they are read only mean another try."""
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        try:
            result = step()
            if result is not None:
                return result
        except (GLib.Error, LookupError, RuntimeError):
            pass
        time.sleep(0.05)
    sys.exit(f"a11y_client: gave up after {TIMEOUT:.0f} s")


def find(app_name, role, name):
    def step():
        app = application(app_name)
        if app is None:
            return None
        for node, _ in walk(app):
            if node.getRoleName() == role and node.name == name:
                return app, node
        return None
    return poll(step)


def tree(app_name, role, name):
    app, _ = find(app_name, role, name)
    print(json.dumps(poll(lambda: describe(app)), ensure_ascii=False))


def press(app_name, role, name):
    _, node = find(app_name, role, name)
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names or not action.doAction(names.index("Press")):
        sys.exit("a11y_client: the press action failed")
    # Qt's press holds the button down a moment before it clicks; a button
    # that is gone was replaced, which the program does only after a click.
    def released():
        try:
            return None if node.getState().contains(pyatspi.STATE_PRESSED) else True
        except (GLib.Error, LookupError, RuntimeError):
            return True
    poll(released)


def shown(app_name, role, text):
    def step():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            # One that has gone away answers nothing: the others still count.
            try:
                if app.name != app_name:
                    continue
                for node, _ in walk(app):
                    if node.getRoleName() == role and (
                            node.name == text or any(c.name == text for c in children(node))):
                        return app.get_process_id()
            except (GLib.Error, LookupError, RuntimeError):
                continue
        return None
    print(poll(step))


def extents(app_name, role, name, coords=pyatspi.WINDOW_COORDS):
    def step():
        app = application(app_name)
        if app is None:
            return None
        for node, _ in walk(app):
            if node.getRoleName() == role and node.name == name:
                box = node.queryComponent().getExtents(coords)
                if box.width > 0 and box.height > 0:
                    return box
        return None
    box = poll(step)
    print(box.x, box.y, box.width, box.height)


def focused(app_name, row, name):
    def step():
        app = application(app_name)
        if app is None:
            return None
        for node, parent in walk(app):
            if (node.getState().contains(pyatspi.STATE_FOCUSED) and node.name == name
                    and parent is not None and parent.name == row):
                return True
        return None
    poll(step)


WINDOW_ROLES = ("frame", "dialog", "file chooser", "window")


def active_window(app):
    for window in children(app):
        try:
            if window.getRoleName() in WINDOW_ROLES and window.getState().contains(pyatspi.STATE_ACTIVE):
                return window
        except (GLib.Error, LookupError, RuntimeError):
            continue
    return None


def active(app_name):
    def step():
        for app in applications(app_name):
            if active_window(app) is not None:
                return True
        return None
    poll(step)


def first_event(app_name, event_types, seconds, read):
    """Prints "listening", then waits at most SECONDS for an event of
    EVENT_TYPES from APP_NAME that read(event) makes something of (not
    None), and returns that; None when none came."""
    found = []

    def heard(event):
        try:
            if event.host_application.name != app_name:
                return
            value = read(event)
        except (GLib.Error, LookupError, RuntimeError, AttributeError):
            return
        if value is not None:
            found.append(value)
            pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(heard, *event_types)
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    GLib.idle_add(lambda: print("listening", flush=True) and False)
    pyatspi.Registry.start()
    return found[0] if found else None


def activated(app_name, seconds):
    def read(event):
        if event.type == "window:activate" or (event.type == "object:state-changed:active" and event.detail1 == 1):
            return True
        return None

    if first_event(app_name, ("window:activate", "object:state-changed:active"), seconds, read) is None:
        sys.exit(f"a11y_client: {app_name} told no activation in {seconds:.0f} s")
    print("activated", flush=True)


SPOKEN = [
    "focus:",
    "object:state-changed:focused",
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
    "object:children-changed",
]


def listen(app_name, seconds):
    def safe(read):
        try:
            return read()
        except (GLib.Error, LookupError, RuntimeError, AttributeError):
            return None

    def heard(event):
        try:
            if safe(lambda: event.host_application.name) != app_name:
                return
            source = event.source
            print(json.dumps({
                "type": event.type,
                "detail": event.detail1,
                "role": safe(source.getRoleName),
                "name": safe(lambda: source.name),
                "parent": safe(lambda: source.parent.name),
            }, ensure_ascii=False), flush=True)
        except Exception as error:  # told as an event: never a silent gap
            print(json.dumps({"type": "error", "name": repr(error)}), flush=True)

    # Names are Japanese, whatever the locale says.
    sys.stdout.reconfigure(encoding="utf-8")

    pyatspi.Registry.registerEventListener(heard, *SPOKEN)
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    # Listening from here on: the caller may now make things happen.
    GLib.idle_add(lambda: print("listening", flush=True) and False)
    pyatspi.Registry.start()


def focus_comes(app_name, role=None):
    def read(event):
        if event.type == "object:state-changed:focused" and not event.detail1:
            return None
        if role is not None and event.source.getRoleName() != role:
            return None
        return {"role": event.source.getRoleName(), "name": event.source.name}

    sys.stdout.reconfigure(encoding="utf-8")
    came = first_event(app_name, ("focus:", "object:state-changed:focused"), TIMEOUT, read)
    if came is None:
        sys.exit(f"a11y_client: no focus came into {app_name} in {TIMEOUT:.0f} s")
    print(json.dumps(came, ensure_ascii=False), flush=True)

def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    if command == "tree" and len(argv) == 5:
        tree(*argv[2:])
    elif command == "press" and len(argv) == 5:
        press(*argv[2:])
    elif command == "shown" and len(argv) == 5:
        shown(*argv[2:])
    elif command == "extents" and len(argv) == 5:
        extents(*argv[2:])
    elif command == "screen-extents" and len(argv) == 5:
        extents(*argv[2:], coords=pyatspi.DESKTOP_COORDS)
    elif command == "focused" and len(argv) == 5:
        focused(*argv[2:])
    elif command == "active" and len(argv) == 3:
        active(argv[2])
    elif command == "activated" and len(argv) == 4:
        activated(argv[2], float(argv[3]))
    elif command == "focus-comes" and len(argv) in (3, 4):
        focus_comes(*argv[2:])
    elif command == "listen" and len(argv) == 4:
        listen(argv[2], float(argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
