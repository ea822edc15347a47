#!/usr/bin/env python3
"""Writes one window in each loader's own format: the runtime's description
(.form), Qt Designer's form (.ui), GTK 4's builder file (.gtk.ui) and
wxWidgets' resource (.xrc). All four hold the same controls at the same
places: group boxes of ten controls (the box, four labels, five buttons),
as the panels' windows are made, laid out on a grid.

    generate.py OUTDIR N [N...]     (N = number of controls; 0 = an empty window)

Files are OUTDIR/peers-N.{form,ui,gtk.ui,xrc}."""

import os
import sys
from xml.sax.saxutils import escape

WIDTH, HEIGHT = 480, 320
TITLE = "Loader peers"
LABELS = 4
BUTTONS = 5


def layout(n):
    """The window's controls: (box, [(kind, x, y, w, h, text)]) per group,
    box = (x, y, w, h, caption); child places are inside the box."""
    groups = []
    for g in range(n // 10):
        box = (16 + (g % 20) * 440, 8 + (g // 20) * 120, 425, 115, f"Fan {g}")
        children = [("label", 8, 16 + 22 * i, 80, 13, "Status Fan :") for i in range(LABELS)]
        children += [("button", 336 - 100 * (i // 4), 16 + 24 * (i % 4), 75, 22, "Angin Masuk")
                     for i in range(BUTTONS)]
        groups.append((box, children))
    return groups


def runtime(groups):
    s = ["TForm1 Form1 {", "  Left = 0", "  Top = 0", f"  Width = {WIDTH}", f"  Height = {HEIGHT}",
         f"  Caption = \"{TITLE}\"", "  Color = clBtnFace", "  Font.Charset = DEFAULT_CHARSET",
         "  Font.Color = clWindowText", "  Font.Height = -11", "  Font.Name = \"MS Sans Serif\"",
         "  Font.Style = []", "  OldCreateOrder = False", "  PixelsPerInch = 96", "  TextHeight = 13"]
    for g, ((x, y, w, h, cap), children) in enumerate(groups):
        s += [f"  TGroupBox Box{g} {{", f"    Left = {x}", f"    Top = {y}", f"    Width = {w}",
              f"    Height = {h}", f"    Caption = \"{cap}\"", f"    TabOrder = {g}"]
        for i, (kind, cx, cy, cw, ch, text) in enumerate(children):
            cls = "TLabel" if kind == "label" else "TButton"
            s += [f"    {cls} C{g}_{i} {{", f"      Left = {cx}", f"      Top = {cy}", f"      Width = {cw}",
                  f"      Height = {ch}", f"      Caption = \"{text}\"", "    }"]
        s.append("  }")
    s.append("}")
    return "\n".join(s) + "\n"


def qt_ui(groups):
    def geo(x, y, w, h):
        return (f'<property name="geometry"><rect><x>{x}</x><y>{y}</y><width>{w}</width>'
                f'<height>{h}</height></rect></property>')
    s = ['<?xml version="1.0" encoding="UTF-8"?>', '<ui version="4.0">', '<class>Peers</class>',
         '<widget class="QWidget" name="Peers">', geo(0, 0, WIDTH, HEIGHT),
         f'<property name="windowTitle"><string>{escape(TITLE)}</string></property>']
    for g, ((x, y, w, h, cap), children) in enumerate(groups):
        s += [f'<widget class="QGroupBox" name="box{g}">', geo(x, y, w, h),
              f'<property name="title"><string>{escape(cap)}</string></property>']
        for i, (kind, cx, cy, cw, ch, text) in enumerate(children):
            cls = "QLabel" if kind == "label" else "QPushButton"
            s += [f'<widget class="{cls}" name="c{g}_{i}">', geo(cx, cy, cw, ch),
                  f'<property name="text"><string>{escape(text)}</string></property>', '</widget>']
        s.append('</widget>')
    s += ['</widget>', '<resources/>', '<connections/>', '</ui>']
    return "\n".join(s) + "\n"


def gtk_ui(groups):
    # A GtkFixed places its children by a translation; a group box is a
    # GtkFrame whose child is another GtkFixed. The window shows a 480 x 320
    # part of it, scrolled, as the others do (GTK would otherwise grow the
    # window to hold every control).
    def placed(x, y, body):
        return (['<child>'] + body[:-1] +
                [f'<layout><property name="transform">translate({x}, {y})</property></layout>', body[-1], '</child>'])
    def sized(w, h):
        return [f'<property name="width-request">{w}</property>', f'<property name="height-request">{h}</property>']
    s = ['<?xml version="1.0" encoding="UTF-8"?>', '<interface>',
         '<object class="GtkWindow" id="window">', f'<property name="title">{escape(TITLE)}</property>',
         f'<property name="default-width">{WIDTH}</property>', f'<property name="default-height">{HEIGHT}</property>',
         '<child>', '<object class="GtkScrolledWindow" id="scroller">',
         '<child>', '<object class="GtkFixed" id="client">']
    for g, ((x, y, w, h, cap), children) in enumerate(groups):
        inner = []
        for i, (kind, cx, cy, cw, ch, text) in enumerate(children):
            cls, prop = ("GtkLabel", "label") if kind == "label" else ("GtkButton", "label")
            # The frame's label takes the box's top line; children are
            # placed below it as in the box's own client area.
            inner += placed(cx, max(0, cy - 13), [f'<object class="{cls}" id="c{g}_{i}">',
                                                  f'<property name="{prop}">{escape(text)}</property>',
                                                  *sized(cw, ch), '</object>'])
        body = [f'<object class="GtkFrame" id="box{g}">', f'<property name="label">{escape(cap)}</property>',
                *sized(w, h), '<child>', f'<object class="GtkFixed" id="box{g}_client">', *inner, '</object>',
                '</child>', '</object>']
        s += placed(x, y, body)
    s += ['</object>', '</child>', '</object>', '</child>', '</object>', '</interface>']
    return "\n".join(s) + "\n"


def xrc(groups):
    # wxWidgets' resource gives a static box no children: the controls are
    # the panel's, placed over the box as the box's own would be.
    def common(x, y, w, h):
        return [f'<pos>{x},{y}</pos>', f'<size>{w},{h}</size>']
    s = ['<?xml version="1.0" encoding="UTF-8"?>', '<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">',
         '<object class="wxFrame" name="window">', f'<title>{escape(TITLE)}</title>', *common(0, 0, WIDTH, HEIGHT),
         '<object class="wxPanel" name="client">']
    for g, ((x, y, w, h, cap), children) in enumerate(groups):
        s += [f'<object class="wxStaticBox" name="box{g}">', f'<label>{escape(cap)}</label>', *common(x, y, w, h),
              '</object>']
        for i, (kind, cx, cy, cw, ch, text) in enumerate(children):
            cls = "wxStaticText" if kind == "label" else "wxButton"
            s += [f'<object class="{cls}" name="c{g}_{i}">', f'<label>{escape(text)}</label>',
                  *common(x + cx, y + cy, cw, ch), '</object>']
    s += ['</object>', '</object>', '</resource>']
    return "\n".join(s) + "\n"


FORMATS = {"form": runtime, "ui": qt_ui, "gtk.ui": gtk_ui, "xrc": xrc}


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for n in map(int, sys.argv[2:]):
        if n % 10:
            sys.exit(f"generate.py: {n} is not a multiple of ten")
        groups = layout(n)
        for ext, make in FORMATS.items():
            with open(os.path.join(out, f"peers-{n}.{ext}"), "w", encoding="utf-8") as f:
                f.write(make(groups))


if __name__ == "__main__":
    main()
