// How the main window's own stored values show on this desktop: its frame
// and title-bar buttons (BorderStyle, BorderIcons), where it opens and how
// large (Position, ClientWidth, ClientHeight), and its state at start
// (WindowState). The values this desktop cannot give are refused while the
// description is read (core/form.cpp); everything else is mapped here.
#pragma once

#include "core/form.h"
#include "qt/x11_show.h"

#include <QMargins>
#include <QRect>
#include <Qt>

class QWidget;

namespace panel {

struct WindowStyle {
    Qt::WindowFlags flags;  // the window's type and title-bar hints
    bool sizeable = true;   // a sizing border: the user changes the size
    bool maximizable = false;
    bool minimizable = false;
    bool closable = false;
};
WindowStyle windowStyleOf(const Form& form);
// Whether the window keeps its size: no sizing border, and no maximise.
bool holdsSize(const WindowStyle& style);

// Where the window opens, for a frame of the given margins around the
// client area (none on the offscreen platform; the window manager's on X11).
struct Opening {
    QRect client;        // the client area on the desktop
    bool placed = true;  // false: the window manager picks the place
};
// `screen` is the screen a window is centred on, `desktop` the whole
// desktop across every screen. `scale` is the device pixels a unit of the
// description takes (Qt's own scale factors: QT_SCALE_FACTOR, a screen's
// factor, the compositor's): the stored place and size are multiplied by
// it, and `frame`, `screen`, `desktop` and the opening are device pixels.
Opening openingOf(const Form& form, QMargins frame, const QRect& screen, const QRect& desktop, qreal scale = 1);
// The same on the screens Qt reports: in Qt's (logical) pixels, or with a
// `scale` in the X server's device pixels, for a frame in device pixels.
Opening openingOf(const Form& form, QMargins frame, qreal scale = 1);
// A rectangle of device pixels in Qt's logical pixels, the nearest.
QRect logicalOf(const QRect& device, qreal scale);

// Gives `window` its opening place (when it has one) and size, and holds
// that size where the window has no sizing border and cannot be maximised.
void applyOpening(QWidget& window, const Form& form, const Opening& opening);

// The show command the window starts in (application.h, showState): the
// starting program's when it gave one, else the stored WindowState's.
int startupShowCommand(const Form& form, int given);
// What a show command asks of the desktop session.
StartAs startAsOf(int showCommand);

}  // namespace panel
