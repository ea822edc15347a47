#include "qt/window_style.h"

#include "qt/application.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <iterator>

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

Opening openingOf(const Form& form, QMargins frame, const QRect& screen, const QRect& desktop)
{
    // The stored outer size less the frame, unless the description stores
    // the client size itself (already scaled with the controls).
    QSize client(form.width() - frame.left() - frame.right(), form.height() - frame.top() - frame.bottom());
    if (form.clientWidthStored())
        client.setWidth(form.clientWidth());
    if (form.clientHeightStored())
        client.setHeight(form.clientHeight());
    client = client.expandedTo(QSize(0, 0));
    const QSize outer = client.grownBy(frame);

    Opening o;
    QPoint outerAt(form.left(), form.top());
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

Opening openingOf(const Form& form, QMargins frame)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect();
    return openingOf(form, frame, area, screen ? screen->virtualGeometry() : area);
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
