"""A screen reader's view of one running panel, over the accessibility bus.

    atspi_walk.py FORM TITLE TREE_OUT FIRST TAB...

Finds the program by its title (the name the accessibility bus knows it by),
walks its accessible tree and checks it against the panel's description
FORM: every control there with something to read or press is one node, in
description order, with its role, its name (a caption without accelerator
marks; a picture, a figure and the count box by the caption of the group box
around them), enabled as the description says, focusable only where a key
can reach it, and at its place and size (a label at its place, an edit box
without its height: they measure themselves from their fonts); the count box
is one text field, its text as the value. The first focus is on FIRST; each
TAB ("Name") is the control that a press of the Tab key must move the focus
to, as the focus events tell.
Minimised and restored from the taskbar entry's window, only the main
window is activated, with the focus where it was. Then every enabled button
offers its press action and takes it, and a disabled one offers none; shrunk
below its controls, the window shows its scroll bars as its children, with
their positions as values, and grown back it has none. The tree as read is
written to TREE_OUT.

Prints one line per failed check; exit code 0 when all passed, 1 otherwise.
"""
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

failures = []


def fail(text):
    failures.append(text)
    print("FAIL  " + text, flush=True)


# --- The description ---------------------------------------------------------
class Control:
    def __init__(self, kind, name, parent):
        self.kind, self.name, self.parent = kind, name, parent
        self.props = {}
        self.children = []

    def get(self, key, default=None):
        return self.props.get(key, default)

    def spoken(self):
        # "&&" is one ampersand; a single "&" marks the accelerator.
        caption = self.get("Caption", "")
        if self.kind == "TLabel" and self.get("ShowAccelChar") == "False":
            return caption
        return re.sub(r"&(.)", r"\1", caption)

    def enabled(self):
        c = self
        while c:
            if c.get("Enabled") == "False":
                return False
            c = c.parent
        return True


def read_form(path):
    root, stack = None, []
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        m = re.match(r"^(T\w+)\s+(\w+)\s*\{$", line)
        if m:
            c = Control(m.group(1), m.group(2), stack[-1] if stack else None)
            if stack:
                stack[-1].children.append(c)
            else:
                root = c
            stack.append(c)
        elif line == "}":
            stack.pop()
        elif stack:
            m = re.match(r'^([\w.]+)\s*=\s*(?:"(.*)"|(\S+))$', line)
            if m:
                stack[-1].props[m.group(1)] = m.group(2) if m.group(2) is not None else m.group(3)
    return root


# A node's role by the name these tests give it. AT-SPI's own names for
# roles changed between releases (at-spi2-core 2.56 calls a push button
# "button"); the roles did not, so they are compared by value.
ROLE_NAMES = {
    pyatspi.ROLE_PUSH_BUTTON: "push button",
    pyatspi.ROLE_PANEL: "panel",
    pyatspi.ROLE_LABEL: "label",
    pyatspi.ROLE_IMAGE: "image",
    pyatspi.ROLE_TEXT: "text",
    pyatspi.ROLE_ENTRY: "entry",
    pyatspi.ROLE_SCROLL_BAR: "scroll bar",
    pyatspi.ROLE_FRAME: "frame",
    pyatspi.ROLE_ALERT: "alert",
    pyatspi.ROLE_STATIC: "static",
    pyatspi.ROLE_APPLICATION: "application",
}


def role(acc):
    r = acc.getRole()
    return ROLE_NAMES.get(r, "unknown role %s (%s)" % (int(r), acc.getRoleName()))


# What each kind is to a screen reader. Kinds that are not on screen (the
# timer, the serial port) have no node.
ROLES = {
    "TGroupBox": "panel",
    "TButton": "push button",
    "TLabel": "label",
    "TImage": "image",
    "TShape": "image",
    "TEdit": "text",
}


# The colours the panels' figures are filled with, as a screen reader is
# told them.
COLOURS = {"clGray": "#808080", "clWhite": "#ffffff", "clLime": "#00ff00", "clRed": "#ff0000"}


def colour_of(name):
    return COLOURS.get(name, name)


def expected_name(c):
    if c.kind in ("TImage", "TShape", "TEdit"):
        return c.parent.spoken() if c.parent and c.parent.kind == "TGroupBox" else ""
    return c.spoken()


def text_beside(c):
    # What the panel says beside a control: its parent's shown labels that
    # are no control's own label, in order.
    return " ".join(s.spoken() for s in c.parent.children
                    if s.kind == "TLabel" and s.get("Visible") != "False" and not s.get("FocusControl")
                    and s.spoken())


def all_controls(c):
    for child in c.children:
        if child.kind in ROLES:
            yield child
            yield from all_controls(child)


# --- The accessible tree -----------------------------------------------------
def extents(acc):
    try:
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:  # the program itself has no place
        return None
    return (e.x, e.y, e.width, e.height)


def states(acc):
    s = acc.getState()
    return {name: s.contains(state) for name, state in
            (("enabled", pyatspi.STATE_ENABLED), ("focusable", pyatspi.STATE_FOCUSABLE),
             ("focused", pyatspi.STATE_FOCUSED), ("showing", pyatspi.STATE_SHOWING))}


def dump(acc, out, depth=0):
    rect = extents(acc)
    s = states(acc)
    flags = " ".join(k for k in ("enabled", "focusable", "focused") if s[k])
    place = " %d,%d %dx%d" % rect if rect else ""
    described = ' "%s"' % acc.description if acc.description else ""
    out.append('%s%s "%s"%s%s [%s]' % ("  " * depth, role(acc), acc.name, described, place, flags))
    for i in range(acc.childCount):
        dump(acc.getChildAtIndex(i), out, depth + 1)


def check_node(acc, c, parent_origin, where):
    seen, name = role(acc), acc.name
    if seen != ROLES[c.kind]:
        fail("%s: role %r, expected %r" % (where, seen, ROLES[c.kind]))
    if name != expected_name(c):
        fail("%s: name %r, expected %r" % (where, name, expected_name(c)))
    x, y, w, h = extents(acc)
    left, top = int(c.get("Left", 0)), int(c.get("Top", 0))
    place = (x - parent_origin[0], y - parent_origin[1])
    if place != (left, top):
        fail("%s: at %s from its parent, the description has %s" % (where, place, (left, top)))
    # A label measures its own size, an edit box its height from its font.
    if c.kind == "TEdit":
        h = int(c.get("Height", 0))
    if c.kind != "TLabel" and (w, h) != (int(c.get("Width", 0)), int(c.get("Height", 0))):
        fail("%s: size %dx%d, the description has %sx%s" % (where, w, h, c.get("Width"), c.get("Height")))
    s = states(acc)
    if s["enabled"] != c.enabled():
        fail("%s: enabled %s, the description says %s" % (where, s["enabled"], c.enabled()))
    # A key reaches a button and an edit box (a disabled one is still of the
    # focusable kind, as Qt tells of any disabled field).
    if s["focusable"] != (c.kind in ("TButton", "TEdit")):
        fail("%s: focusable %s" % (where, s["focusable"]))
    if not s["showing"]:
        fail("%s: not showing" % where)
    # A button is described by the state beside it, which a screen reader
    # reads as the focus comes: a label never takes the focus itself.
    if c.kind == "TButton" and acc.description != text_beside(c):
        fail("%s: described as %r, beside it stands %r" % (where, acc.description, text_beside(c)))
    if c.kind == "TShape" and acc.description != colour_of(c.get("Brush.Color", "clWhite")):
        fail("%s: described as %r, its fill is %s" % (where, acc.description, c.get("Brush.Color")))
    if c.kind == "TEdit":
        # One text field, no frame around it: its text is its value.
        if acc.childCount != 0:
            fail("%s: %d children, expected none" % (where, acc.childCount))
        text = acc.queryText()
        value = text.getText(0, text.characterCount)
        if value != c.get("Text", ""):
            fail("%s: text %r, the description has %r" % (where, value, c.get("Text", "")))
        return
    expected = [k for k in c.children if k.kind in ROLES]
    got = [acc.getChildAtIndex(i) for i in range(acc.childCount)]
    if len(got) != len(expected):
        fail("%s: %d children, the description has %d" % (where, len(got), len(expected)))
    for i, (child, k) in enumerate(zip(got, expected)):
        if child.parent != acc:
            fail("%s/%s: its parent is not %s" % (where, k.name, where))
        if child.getIndexInParent() != i:
            fail("%s/%s: index %d, expected %d" % (where, k.name, child.getIndexInParent(), i))
        check_node(child, k, (x, y), where + "/" + k.name)


def find_program(title, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == title and app.childCount > 0:
                return app
        time.sleep(0.1)
    return None


def pump(seconds, until=lambda: False):
    deadline = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < deadline and not until():
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def check_scroll_bars(frame, window_id, controls):
    """Shrunk below its controls, the window shows its scroll bars, which are
    its children after the controls, each with its position as its value
    (setting it scrolls the controls); grown back, they are gone again."""
    def children():
        return [frame.getChildAtIndex(i) for i in range(frame.childCount)]

    def size():
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window_id],
                                  capture_output=True, text=True).stdout
        found = dict(line.split("=", 1) for line in geometry.split())
        return int(found["WIDTH"]), int(found["HEIGHT"])

    def resize(width, height, bars):
        subprocess.run(["xdotool", "windowsize", window_id, str(width), str(height)], check=True)
        pump(10, lambda: len(children()) == controls + bars)

    original = size()
    resize(200, 150, 2)
    kids = children()
    bars = kids[controls:]
    if [role(b) for b in bars] != ["scroll bar", "scroll bar"] or len(kids) != controls + 2:
        fail("shrunk to 200x150: the window's children end in %r, expected two scroll bars" %
             [(role(k), k.name) for k in kids[controls - 1:]])
    else:
        for i, (bar, horizontal) in enumerate(zip(bars, (True, False))):
            where = "the %s scroll bar" % ("horizontal" if horizontal else "vertical")
            x, y, w, h = extents(bar)
            if (w > h) != horizontal:
                fail("%s: %dx%d" % (where, w, h))
            if bar.parent != frame or bar.getIndexInParent() != controls + i:
                fail("%s: its parent or index is wrong" % where)
            if not states(bar)["showing"]:
                fail("%s: not showing" % where)
            value = bar.queryValue()
            if (value.minimumValue, value.currentValue) != (0, 0) or value.maximumValue <= 0:
                fail("%s: value %s in %s..%s" % (where, value.currentValue, value.minimumValue, value.maximumValue))
                continue
            # Scrolled by a value set, the controls move by as much.
            first = kids[0]
            before = extents(first)
            value.currentValue = 8
            pump(5, lambda: extents(first) != before)
            after = extents(first)
            moved = (before[0] - after[0], before[1] - after[1])
            if value.currentValue != 8 or moved != ((8, 0) if horizontal else (0, 8)):
                fail("%s: set to 8, it holds %s and the controls moved by %s" % (where, value.currentValue, moved))
            value.currentValue = 0
            pump(5, lambda: extents(first) == before)
    resize(*original, 0)
    kids = children()
    if len(kids) != controls or any(role(k) == "scroll bar" for k in kids):
        fail("grown back to %dx%d: the window's children %r" %
             (original + ([(role(k), k.name) for k in kids],)))


def main():
    form_path, title, tree_out, first = sys.argv[1:5]
    tab_walk = sys.argv[5:]
    form = read_form(form_path)
    named = {c.name: c for c in all_controls(form)}

    app = find_program(title)
    if app is None:
        fail("the program %r is not on the accessibility bus" % title)
        return 1
    # The program's one window, a frame named by its caption: the hidden
    # window of the taskbar entry is not among them.
    windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
    if [(role(w), w.name) for w in windows] != [("frame", form.get("Caption"))]:
        fail("the program's windows: %r" % [(role(w), w.name) for w in windows])
    frame = windows[0]

    lines = []
    dump(app, lines)
    with open(tree_out, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")

    # The window's children are the controls placed on it, at their places
    # in the client area.
    fx, fy, fw, fh = extents(frame)
    if not states(frame)["showing"]:
        fail("the window is not showing")
    expected = [k for k in form.children if k.kind in ROLES]
    got = [frame.getChildAtIndex(i) for i in range(frame.childCount)]
    if len(got) != len(expected):
        fail("the window has %d children, the description %d: %r" %
             (len(got), len(expected), [(role(g), g.name) for g in got]))
    for i, (child, k) in enumerate(zip(got, expected)):
        if child.parent != frame or child.getIndexInParent() != i:
            fail("%s: its parent or index is wrong" % k.name)
        check_node(child, k, (fx, fy), k.name)

    # The control a focus event names, by its place in the client area.
    def control_at(acc):
        x, y, w, h = extents(acc)
        for c in named.values():
            if c.kind != "TButton":
                continue
            origin = [0, 0]
            p = c.parent
            while p is not None and p is not form:
                origin[0] += int(p.get("Left", 0))
                origin[1] += int(p.get("Top", 0))
                p = p.parent
            rect = (fx + origin[0] + int(c.get("Left")), fy + origin[1] + int(c.get("Top")),
                    int(c.get("Width")), int(c.get("Height")))
            if rect == (x, y, w, h) and acc.name == c.spoken():
                return c.name
        return "%s %r at %s" % (role(acc), acc.name, (x, y, w, h))

    def focused_now():
        stack = [frame]
        while stack:
            acc = stack.pop()
            if states(acc)["focused"] and role(acc) == "push button":
                return acc
            stack.extend(acc.getChildAtIndex(i) for i in range(acc.childCount))
        return None

    focus = focused_now()
    if focus is None or control_at(focus) != first:
        fail("first focus: %s, expected %s" % (focus and control_at(focus), first))

    # The Tab key, as a user presses it; the focus events say where it went.
    events = []

    def on_focus(event):
        if event.detail1 == 1:
            events.append(event.source)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    pump(0.5)
    for step, want in enumerate(tab_walk):
        events.clear()
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Tab"], check=True)
        pump(5, lambda: any(role(e) == "push button" for e in events))
        got = [control_at(e) for e in events]
        if got[-1:] != [want]:
            fail("Tab %d: focus events for %s, expected %s" % (step + 1, got, want))
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")

    # Minimised and restored as a taskbar restores (activating the taskbar
    # entry's window): only the main window is ever activated.
    def x_window(name):
        # Mapped windows only: Qt's own unmapped window that leads the
        # program's window group bears the program's name too.
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(name)],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    activations = []

    def on_window(event):
        activations.append((event.type, role(event.source), event.source.name))

    for kind in ("window:activate", "window:deactivate"):
        pyatspi.Registry.registerEventListener(on_window, kind)
    main_id, entry_id = x_window(form.get("Caption")), x_window(title)
    if not main_id or not entry_id:
        fail("the main window %s or the taskbar entry's window %s not found" % (main_id, entry_id))
    else:
        subprocess.run(["xdotool", "windowminimize", main_id], check=True)
        pump(5, lambda: not states(frame)["showing"])
        pump(0.3)
        activations.clear()
        subprocess.run(["xdotool", "windowactivate", entry_id], check=False, capture_output=True)
        pump(5, lambda: any(a[0] == "window:activate" for a in activations))
        pump(0.5)
        main_window = ("frame", form.get("Caption"))
        if any(a[1:] != main_window for a in activations) or activations[-1:] != [("window:activate",) + main_window]:
            fail("restored from the taskbar entry, the windows activated and deactivated: %r" % activations)
        focus = focused_now()
        where = tab_walk[-1] if tab_walk else first
        if focus is None or control_at(focus) != where:
            fail("restored: the focus is on %s, expected %s where it was" % (focus and control_at(focus), where))
    for kind in ("window:activate", "window:deactivate"):
        pyatspi.Registry.deregisterEventListener(on_window, kind)

    # Every button through its action: an enabled one is pressed, a disabled
    # one offers nothing to press.
    for c in named.values():
        if c.kind != "TButton":
            continue
        button = None
        stack = [frame]
        while stack and button is None:
            acc = stack.pop()
            if role(acc) == "push button" and control_at(acc) == c.name:
                button = acc
            stack.extend(acc.getChildAtIndex(i) for i in range(acc.childCount))
        if button is None:
            fail("%s: not found to press" % c.name)
            continue
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if c.enabled():
            if "Press" not in names:
                fail("%s: actions %r, no Press" % (c.name, names))
            elif not action.doAction(names.index("Press")):
                fail("%s: Press was refused" % c.name)
        elif "Press" in names:
            fail("%s: disabled, yet offers Press" % c.name)
    if main_id:
        check_scroll_bars(frame, main_id, len(expected))
    # The program still answers after the presses.
    if find_program(title, 5) is None:
        fail("the program no longer answers after the presses")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
