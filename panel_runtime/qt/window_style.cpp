#include "qt/window_style.h"

#include "qt/application.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace panel {

namespace {

// One row per frame. The buttons a frame may carry: a dialog frame and a
// tool window's small title bar have the close box alone; a window without
// a title bar has none.
struct FrameRow {
    int borderStyle;
    Qt::WindowType type;
    bool titleBar;
    bool sizeable;
    bool minMaxButtons;
};

constexpr FrameRow frames[] = {
    {bsSizeable, Qt::Window, true, true, true},
    {bsSingle, Qt::Window, true, false, true},
    {bsDialog, Qt::Window, true, false, false},
    {bsNone, Qt::Window, false, false, false},
    {bsToolWindow, Qt::Tool, true, false, false},
    {bsSizeToolWin, Qt::Tool, true, true, false},
};

const FrameRow& frameOf(int borderStyle)
{
    const auto it = std::find_if(std::begin(frames), std::end(frames),
                                 [&](const FrameRow& r) { return r.borderStyle == borderStyle; });
    return it == std::end(frames) ? frames[0] : *it;
}

}  // namespace

WindowStyle windowStyleOf(const Form& form)
{
    const FrameRow& frame = frameOf(form.borderStyle());
    const int icons = form.borderIcons();
    WindowStyle s;
    s.sizeable = frame.sizeable;
    // Without the system menu a title bar carries no button at all.
    s.closable = frame.titleBar && (icons & biSystemMenu);
    s.minimizable = s.closable && frame.minMaxButtons && (icons & biMinimize);
    s.maximizable = s.closable && frame.minMaxButtons && (icons & biMaximize);
    s.flags = Qt::WindowFlags(frame.type) | Qt::CustomizeWindowHint;
    if (!frame.titleBar)
        s.flags |= Qt::FramelessWindowHint;
    else
        s.flags |= Qt::WindowTitleHint;
    if (s.closable)
        s.flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (s.minimizable)
        s.flags |= Qt::WindowMinimizeButtonHint;
    if (s.maximizable)
        s.flags |= Qt::WindowMaximizeButtonHint;
    return s;
}

namespace {

// A stored place or size in device pixels: `scale` of them to a unit.
int inDevicePixels(int stored, qreal scale)
{
    if (scale == 1)
        return stored;
    return static_cast<int>(std::clamp<qreal>(std::round(stored * scale), std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

}  // namespace

Opening openingOf(const Form& form, QMargins frame, const QRect& screen, const QRect& desktop, qreal scale)
{
    const auto device = [scale](int stored) { return inDevicePixels(stored, scale); };
    // The stored outer size less the frame, unless the description stores
    // the client size itself (already scaled with the controls).
    QSize client(device(form.width()) - frame.left() - frame.right(),
                 device(form.height()) - frame.top() - frame.bottom());
    if (form.clientWidthStored())
        client.setWidth(device(form.clientWidth()));
    if (form.clientHeightStored())
        client.setHeight(device(form.clientHeight()));
    client = client.expandedTo(QSize(0, 0));
    const QSize outer = client.grownBy(frame);

    Opening o;
    QPoint outerAt(device(form.left()), device(form.top()));
    switch (form.position()) {
    case poDesigned:
        break;
    case poDefaultPosOnly:
        o.placed = false;
        break;
    case poDesktopCenter:
        outerAt = desktop.topLeft() + QPoint((desktop.width() - outer.width()) / 2, (desktop.height() - outer.height()) / 2);
        break;
    default:
        // The screen's centre; the main window has no main or owner window
        // of its own to be centred on.
        outerAt = screen.topLeft() + QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
        break;
    }
    o.client = QRect(outerAt + QPoint(frame.left(), frame.top()), client);
    return o;
}

Opening openingOf(const Form& form, QMargins frame, qreal scale)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const auto device = [scale](const QRect& r) {
        return QRect(inDevicePixels(r.x(), scale), inDevicePixels(r.y(), scale), inDevicePixels(r.width(), scale),
                     inDevicePixels(r.height(), scale));
    };
    const QRect area = screen ? device(screen->geometry()) : QRect();
    return openingOf(form, frame, area, screen ? device(screen->virtualGeometry()) : area, scale);
}

QRect logicalOf(const QRect& device, qreal scale)
{
    if (scale == 1)
        return device;
    const auto logical = [scale](int v) { return static_cast<int>(std::round(v / scale)); };
    return QRect(logical(device.x()), logical(device.y()), logical(device.width()), logical(device.height()));
}

void applyOpening(QWidget& window, const Form& form, const Opening& opening)
{
    if (opening.placed)
        window.setGeometry(opening.client);
    else
        window.resize(opening.client.size());
    if (holdsSize(windowStyleOf(form)))
        window.setFixedSize(opening.client.size());
}

bool holdsSize(const WindowStyle& style) { return !style.sizeable && !style.maximizable; }

StartAs startAsOf(int showCommand)
{
    switch (showCommand) {
    case showState::maximized:
        return StartAs::Maximized;
    case showState::minimizedInactive:
        return StartAs::Minimized;
    default:
        return StartAs::Normal;
    }
}

int startupShowCommand(const Form& form, int given)
{
    if (given != showState::startupDefault)
        return given;
    switch (form.windowState()) {
    case wsMaximized:
        return showState::maximized;
    case wsMinimized:
        return showState::minimizedInactive;
    default:
        return showState::startupDefault;
    }
}

}  // namespace panel
