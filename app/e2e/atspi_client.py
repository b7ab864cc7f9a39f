#!/usr/bin/python3
"""A screen reader's view of the running program, over AT-SPI.

Finds the program on the accessibility bus, checks that every control of the
three pages is there by name with its role, then runs Save Setting through
AT-SPI alone (as an assistive tool would: focus, press action) against the
virtual module on COM7: the wait notice's progress bar must change value
and step line while it runs, and the box at its end must be an alert with
its text. Waits are bounded; exits non-zero with the reason on failure.

Usage: atspi_client.py <module log>
"""
import subprocess
import sys
import time

import pyatspi

LOG = sys.argv[1]

PORT_GROUP = ["COM Port", "Baud Rate", "Parity", "Flow Control: Enabled", "Flow Control: Disabled",
              "Stop Bits: One", "Stop Bits: Two"]
PAGES = {
    "Local Device Settings": PORT_GROUP + [
        "Port Open", "Device Address", "Device Name", "Pin Code", "Bonded Address", "AT Command",
        "Transmit", "AT Command Log", "Discoverable Mode: Non Discoverable",
        "Discoverable Mode: Discoverable", "Device Mode: Master", "Device Mode: Slave", "Save Setting",
        "Factory Reset", "Advanced Settings", "Flow Control", "Stop Bits", "Discoverable Mode",
        "Device Mode"],
    "Device Pairing": [side + ": " + n for side in ("Master Role", "Slave Role")
                       for n in PORT_GROUP + ["Device1 Address", "Device1 Name", "Flow Control",
                                              "Stop Bits"]] + ["Port Open", "Paring"],
    "Device Connection": PORT_GROUP + ["Port Open", "Device List", "Search Devices", "Cancel Search",
                                       "Connect", "Flow Control", "Stop Bits"],
}
ROLES = {"COM Port": pyatspi.ROLE_COMBO_BOX, "Port Open": pyatspi.ROLE_PUSH_BUTTON,
         "Device Name": pyatspi.ROLE_TEXT, "Flow Control: Enabled": pyatspi.ROLE_RADIO_BUTTON,
         "Flow Control": pyatspi.ROLE_PANEL, "AT Command Log": pyatspi.ROLE_TEXT}


def fail(why):
    print("FAIL: " + why, file=sys.stderr)
    sys.exit(1)


def until(what, seconds, why):
    """Polls `what` until it gives a true value, for at most `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        value = what()
        if value:
            return value
        if time.monotonic() > deadline:
            fail(why)
        time.sleep(0.05)


def walk(obj, showing_only=True):
    for child in obj:
        if child is None:
            continue
        try:
            if showing_only and not child.getState().contains(pyatspi.STATE_SHOWING):
                continue
        except Exception:
            continue
        yield child
        yield from walk(child, showing_only)


def find(root, name, role=None):
    for obj in walk(root):
        if obj.name == name and (role is None or obj.getRole() == role):
            return obj
    return None


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Vatrolink":
            return app
    return None


def press(obj):
    action = obj.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == "press":
            action.doAction(i)
            return
    fail("no press action on " + obj.name)


def received(line):
    with open(LOG) as f:
        return line in f.read().splitlines()


app = until(program, 30, "the program is not on the accessibility bus")
window = until(lambda: find(app, "VATROLINK Configuration Tool", pyatspi.ROLE_DIALOG), 30, "no main window")
tabs = until(lambda: find(window, "Local Device Settings", pyatspi.ROLE_PAGE_TAB_LIST), 10, "no tab list")
unnamed = []
for index, (tab, names) in enumerate(PAGES.items()):
    press(find(tabs, tab, pyatspi.ROLE_PAGE_TAB))
    until(lambda: find(window, names[0]) is not None, 10, "tab " + tab + " not shown")
    seen = {}
    for obj in walk(window):
        seen.setdefault(obj.name, obj.getRole())
        st = obj.getState()
        if st.contains(pyatspi.STATE_FOCUSABLE) and not obj.name.strip():
            unnamed.append(tab + ": " + obj.getRoleName())
    missing = [n for n in names if n not in seen]
    if missing:
        fail(tab + ": not found by name: " + ", ".join(missing))
    for name, role in ROLES.items():
        if name in names and seen[name] != role:
            fail(tab + ": " + name + " has role " + str(seen[name]))
    print(tab + ": " + str(len(names)) + " controls found by name")
if unnamed:
    fail("focusable objects without a name: " + ", ".join(unnamed))

# Save Setting through AT-SPI alone.
press(find(tabs, "Local Device Settings", pyatspi.ROLE_PAGE_TAB))
com = until(lambda: find(window, "COM Port", pyatspi.ROLE_COMBO_BOX), 10, "no COM Port list")
entries = [c for c in walk(com, showing_only=False) if c.getRole() == pyatspi.ROLE_LIST_ITEM]
com7 = [i for i, e in enumerate(entries) if e.name == "COM7"]
if not com7:
    fail("COM7 is not in the COM Port list: " + ", ".join(e.name for e in entries))
# The list is chosen by typing its entry, as a keyboard user does.
subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^VATROLINK Configuration Tool$",
                "windowfocus", "--sync"], check=True, timeout=30)
com.queryComponent().grabFocus()
until(lambda: com.getState().contains(pyatspi.STATE_FOCUSED), 10, "COM Port took no focus")
subprocess.run(["xdotool", "type", "--delay", "50", "COM7"], check=True, timeout=30)

press(until(lambda: find(window, "Port Open", pyatspi.ROLE_PUSH_BUTTON), 10, "no Port Open"))
until(lambda: received("ATB?"), 20, "Port Open did not read the module")
save = find(window, "Save Setting", pyatspi.ROLE_PUSH_BUTTON)
until(lambda: save.getState().contains(pyatspi.STATE_SENSITIVE), 20, "Save Setting stays unavailable")
port_open = find(window, "Port Open", pyatspi.ROLE_PUSH_BUTTON)
if not port_open.getState().contains(pyatspi.STATE_PRESSED):
    fail("Port Open of an open port is not reported pressed")

# The keyboard user's way: the focus on the button, then press it.
save.queryComponent().grabFocus()
until(lambda: save.getState().contains(pyatspi.STATE_FOCUSED), 10, "Save Setting took no focus")
press(save)
steps = []


def alert():
    """Notes the wait notice's bar while Save Setting runs; the alert at its end."""
    bar = find(app, "Wait, Now Processing...", pyatspi.ROLE_PROGRESS_BAR)
    if bar is not None:
        # Value and text are two calls: a step that moves on between them
        # shows as a changed text, and that reading is dropped.
        try:
            before = bar.description
            value = int(bar.queryValue().currentValue)
            step = (value, before) if bar.description == before else None
        except Exception:
            step = None
        if step and step[0] > 0 and (not steps or steps[-1] != step):
            steps.append(step)
    for obj in walk(app):
        if obj.getRole() == pyatspi.ROLE_ALERT:
            return obj
    return None


box = until(alert, 120, "no alert at the end of Save Setting")
if box.name != " Success ":
    fail("the alert says " + repr(box.name))
if len(steps) < 3 or any(not d.startswith("Step %d of " % v) for v, d in steps):
    fail("the wait notice's progress was not followed: " + repr(steps))
print("Save Setting: %d steps seen, e.g. %r; alert %r" % (len(steps), steps[len(steps) // 2], box.name))
press(until(lambda: find(box, "OK", pyatspi.ROLE_PUSH_BUTTON), 10, "no OK in the alert"))
until(lambda: not any(o.getRole() == pyatspi.ROLE_ALERT for o in walk(app)), 10, "the alert stays")
# Back in the window (without a window manager nobody activates it), the
# focus is on the button again, which was disabled while it ran.
subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^VATROLINK Configuration Tool$",
                "windowfocus", "--sync"], check=True, timeout=30)
until(lambda: save.getState().contains(pyatspi.STATE_FOCUSED), 10, "the focus did not return to Save Setting")
if not received("ATN=VATROHOST2") and not received("ATR1"):
    fail("the module received no settings")
print("AT-SPI run: ok")
