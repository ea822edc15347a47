"""An error box of a running program as a screen reader meets it, over the
accessibility bus.

    atspi_box.py TITLE CAPTION MESSAGE [MAIN [FOCUS]]

Finds the program by its title TITLE and waits for its box: an alert named
CAPTION among the program's windows, showing and active, whose text is
MESSAGE (a regular expression for the whole text: the start-up error box
tells a code address), and whose one push button, "OK", has the focus. Then
presses OK through its action: the box goes. With MAIN (the main window's
caption) the box stands over that window, which is active again afterwards,
with the focus on the push button FOCUS when one is given; without MAIN the
box is the program's only window (the start-up error box: the shell checks
that the program then ends).

Prints one line per failed check; exit code 0 when all passed, 1 otherwise.
"""
import re
import sys

import pyatspi
from gi.repository import GLib

from atspi_walk import fail, failures, find_program, pump, role, states


def descendants(acc):
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield child
            yield from descendants(child)


def windows_of(app):
    found = (app.getChildAtIndex(i) for i in range(app.childCount))
    return [w for w in found if w is not None]


def main():
    title, caption, message = sys.argv[1:4]
    main_caption = sys.argv[4] if len(sys.argv) > 4 else None
    focus = sys.argv[5] if len(sys.argv) > 5 else None

    app = find_program(title)
    if app is None:
        fail("the program %r is not on the accessibility bus" % title)
        return 1

    def the_box():
        # A window that goes while it is asked about is no box.
        try:
            return next((w for w in windows_of(app) if role(w) == "alert" and w.name == caption), None)
        except GLib.GError:
            return None

    def box_ready():
        box = the_box()
        return box is not None and states(box)["showing"] and box.getState().contains(pyatspi.STATE_ACTIVE)

    pump(20, box_ready)
    box = the_box()
    if box is None:
        fail("no alert named %r among the program's windows: %r" %
             (caption, [(role(w), w.name) for w in windows_of(app)]))
        return 1
    if not box_ready():
        fail("the box is not showing and active")
    others = [(role(w), w.name) for w in windows_of(app) if w != box]
    if others != ([("frame", main_caption)] if main_caption else []):
        fail("the program's other windows: %r" % others)

    # The message as one text of the box, told in full.
    texts = [d.name for d in descendants(box) if role(d) == "label" and d.name]
    if not any(re.fullmatch(message, t, re.DOTALL) for t in texts):
        fail("the box's texts %r, none is the message %r" % (texts, message))

    buttons = [d for d in descendants(box) if role(d) == "push button"]
    if [b.name for b in buttons] != ["OK"]:
        fail("the box's push buttons: %r, expected only OK" % [b.name for b in buttons])
        return 1
    ok = buttons[0]
    s = states(ok)
    if not (s["enabled"] and s["focusable"] and s["focused"]):
        fail("OK: %s, expected enabled, focusable and focused" % s)

    frame = next((w for w in windows_of(app) if role(w) == "frame"), None) if main_caption else None

    action = ok.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail("OK: actions %r, no Press" % names)
        return 1
    action.doAction(names.index("Press"))

    if main_caption:
        def back():
            return the_box() is None and frame is not None and frame.getState().contains(pyatspi.STATE_ACTIVE)

        pump(10, back)
        if not back():
            fail("after OK: the windows %r, the main window not active again" %
                 [(role(w), w.name) for w in windows_of(app)])
        elif focus:
            focused = [d.name for d in descendants(frame) if role(d) == "push button" and states(d)["focused"]]
            if focused != [focus]:
                fail("after OK: the focus on %r, expected %r" % (focused, focus))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
