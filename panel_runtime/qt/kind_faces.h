// The platform face of each kind of control: one row per kind, read by the
// window builder, the painting and the accessibility code alike, so that no
// consumer tests for a kind by its type or its name.
#pragma once

#include "core/component.h"
#include "qt/classic_look.h"

#include <QAccessible>
#include <QString>

class QPainter;
class QWidget;

namespace panel {

class FormWindow;

// A windowed control's widget: the peer the model tells of its changes.
// Told when the focus moves within its window, for looks that follow it.
class ControlWidget : public Peer {
public:
    virtual void focusMoved(const QWidget* /*old*/, const QWidget* /*now*/) {}
};

struct KindFace {
    const KindInfo* kind;
    // Makes the widget of a windowed control in `parent` (the window's
    // client area for the window itself); null for a drawn kind, which its
    // parent paints.
    QWidget* (*makeWidget)(Control& control, FormWindow& window, QWidget* parent, ControlWidget*& peer);
    // Paints a drawn control in its parent's client area, a button's or an
    // edit box's face in its widget, a parent's own decoration (a group
    // box's frame and caption) under its children. Null: nothing of its own.
    // May throw the picture's decoding Failure.
    void (*paint)(QPainter& p, Control& control, const Look& look);
    // What an assistive technology is told the control is; NoRole: it is
    // not in the accessible tree.
    QAccessible::Role role;
    // The accessible name; null: the control has none of its own.
    QString (*accessibleName)(const Control& control);
    // What the control shows that its name does not say (a figure's
    // colour); null: nothing.
    QString (*accessibleDescription)(const Control& control) = nullptr;
};

// The face of a kind that has one; null for a kind that is no control.
const KindFace* faceOf(const KindInfo& kind);
inline const KindFace* faceOf(const Control& c) { return faceOf(c.kind()); }

}  // namespace panel
