#include "qt/x11_desktop.h"

#include "qt/application.h"
#include "qt/window_style.h"

#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace panel {

namespace {

// Motif window manager hints: which functions and decorations a window
// wants. The application window wants no decoration, and its menu (the
// taskbar entry's menu) offers only minimise, restore and close.
constexpr std::uint32_t mwmHintsFunctions = 1u << 0;
constexpr std::uint32_t mwmHintsDecorations = 1u << 1;
constexpr std::uint32_t mwmFuncMove = 1u << 2;
constexpr std::uint32_t mwmFuncMinimize = 1u << 3;
constexpr std::uint32_t mwmFuncMaximize = 1u << 4;
constexpr std::uint32_t mwmFuncClose = 1u << 5;
constexpr std::uint32_t mwmDecorBorder = 1u << 1;
constexpr std::uint32_t mwmDecorTitle = 1u << 3;
constexpr std::uint32_t mwmDecorMenu = 1u << 4;
constexpr std::uint32_t mwmDecorMinimize = 1u << 5;
constexpr std::uint32_t mwmDecorMaximize = 1u << 6;

}  // namespace

std::unique_ptr<X11Desktop> X11Desktop::attach(QWindow& applicationWindow)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return nullptr;
    return std::unique_ptr<X11Desktop>(new X11Desktop(x11->connection(), applicationWindow));
}

X11Desktop::X11Desktop(xcb_connection_t* connection, QWindow& applicationWindow)
    : connection_(connection), applicationWindow_(applicationWindow)
{
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    internAtoms();

    // The application window never takes the activation when it appears, nor
    // the input focus at all (see WM_TAKE_FOCUS below); its title (the
    // program's title) is set by the application object.
    QWindow& app = applicationWindow_;
    app.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    // How Qt is told that a window is shown without taking the activation
    // (what a widget's WA_ShowWithoutActivating sets on its window).
    app.setProperty("_q_showWithoutActivating", true);
    app.setIcon(QApplication::windowIcon());
    app.resize(1, 1);

    // Every window of the program passes here as it is shown: the error box,
    // like the main window, is owned by the application window.
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
}

X11Desktop::~X11Desktop()
{
    if (QCoreApplication* a = QCoreApplication::instance()) {
        a->removeEventFilter(this);
        a->removeNativeEventFilter(this);
    }
}

void X11Desktop::internAtoms()
{
    static const char* const names[AtomCount] = {
        "_NET_SUPPORTED",  "_NET_SUPPORTING_WM_CHECK",     "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS",
        "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_MOTIF_WM_HINTS", "WM_PROTOCOLS", "WM_TAKE_FOCUS",
    };
    xcb_intern_atom_cookie_t cookies[AtomCount];
    for (int i = 0; i < AtomCount; ++i)
        cookies[i] = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    for (int i = 0; i < AtomCount; ++i) {
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookies[i], nullptr)) {
            atoms_[i] = reply->atom;
            std::free(reply);
        }
    }
}

std::uint32_t X11Desktop::window(const QWidget& w) const { return static_cast<std::uint32_t>(w.winId()); }
std::uint32_t X11Desktop::window(const QWindow& w) const { return static_cast<std::uint32_t>(w.winId()); }

bool X11Desktop::windowManagerSupports(std::uint32_t atom) const
{
    // A window manager announces itself by a check window on the root window
    // and lists what it supports in _NET_SUPPORTED. Both asked at once: one
    // round trip to the server.
    auto check = xcb_get_property(connection_, 0, root_, atoms_[NetSupportingWmCheck], XCB_ATOM_WINDOW, 0, 1);
    auto supported = xcb_get_property(connection_, 0, root_, atoms_[NetSupported], XCB_ATOM_ATOM, 0, 4096);
    bool managed = false;
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, check, nullptr)) {
        managed = reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) == 4;
        std::free(reply);
    }
    if (!managed) {
        xcb_discard_reply(connection_, supported.sequence);
        return false;
    }
    bool found = false;
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, supported, nullptr)) {
        if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto* list = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int n = xcb_get_property_value_length(reply) / 4;
            for (int i = 0; i < n && !found; ++i)
                found = list[i] == atom;
        }
        std::free(reply);
    }
    return found;
}

bool X11Desktop::readFrameExtents(std::uint32_t w, QMargins& extents) const
{
    bool ok = false;
    auto cookie = xcb_get_property(connection_, 0, w, atoms_[NetFrameExtents], XCB_ATOM_CARDINAL, 0, 4);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr)) {
        if (reply->type == XCB_ATOM_CARDINAL && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
            // Stored as left, right, top, bottom.
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            extents = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                               static_cast<int>(v[3]));
            ok = true;
        }
        std::free(reply);
    }
    return ok;
}

void X11Desktop::askFrameExtents(std::uint32_t w)
{
    askedWindow_ = w;
    frameAwaited_ = false;
    if (!windowManagerSupports(atoms_[NetRequestFrameExtents]))
        return;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = w;
    request.type = atoms_[NetRequestFrameExtents];
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection_);
    frameAwaited_ = true;
}

void X11Desktop::announceMainWindow(QWidget& mainWindow, const Form& window, int showCommand)
{
    // The window manager reads the frame from the window's hints as they
    // are when it takes the request, so they are all written first. Its
    // answer is the property, set on the (still unmapped) window, which
    // announces itself by a PropertyNotify.
    const std::uint32_t main = this->window(mainWindow);
    writeFrameHints(main, windowStyleOf(window));
    askFrameExtents(main);
    // After the request: a window manager takes its requests in order, so
    // the taskbar entry's map still tells of one that passes over it.
    if (showCommand != showState::minimizedInactive) {
        prepareApplicationWindow();
        applicationWindow_.show();
    }
    xcb_flush(connection_);
}

void X11Desktop::withdraw()
{
    awaitingAnswer_ = false;
    frameAwaited_ = false;
    applicationWindow_.destroy();
    xcb_flush(connection_);
}

void X11Desktop::frameAnswered()
{
    frameAwaited_ = false;
    // Before the show, the show reads the answer itself.
    if (!form_)
        return;
    QMargins answer;
    if (!readFrameExtents(askedWindow_, answer))
        return;
    if (awaitingAnswer_) {
        frame_ = answer;
        openMainWindowLater();
        return;
    }
    // Still hidden (started minimised): it opens with the frame answered.
    // Once shown, the check at its first map takes the frame.
    if (mainWindow_ && !mainWindow_->isVisible() && answer != frame_) {
        frame_ = answer;
        placeMainWindow();
    }
}

void X11Desktop::openMainWindowLater()
{
    // Shown from the loop, not from within Qt's handling of the event.
    awaitingAnswer_ = false;
    QMetaObject::invokeMethod(this, [this] { openMainWindow(); }, Qt::QueuedConnection);
}

void X11Desktop::prepareApplicationWindow()
{
    QWindow& app = applicationWindow_;
    if (app.handle())
        return;
    app.create();
    // No area of its own on the screen: a shape that lies wholly outside the
    // 1 x 1 window leaves nothing of it to draw or to click (an empty region
    // would mean "no shape").
    app.setMask(QRegion(1, 1, 1, 1));
    // No decoration, and its menu (the taskbar entry's menu) offers only
    // minimise, restore and close.
    const std::uint32_t hints[5] = {mwmHintsFunctions | mwmHintsDecorations, mwmFuncMinimize | mwmFuncClose, 0, 0, 0};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window(app), atoms_[MotifWmHints], atoms_[MotifWmHints], 32,
                        5, hints);
}

void X11Desktop::showProgram(QWidget& mainWindow, const Form& form, int showCommand)
{
    prepareApplicationWindow();
    mainWindow_ = &mainWindow;
    form_ = &form;
    const std::uint32_t main = window(mainWindow);

    // The taskbar entry is the application window's; the main window asks to
    // be left out, before it is mapped, which is when a window manager reads
    // the request.
    const xcb_atom_t skip = atoms_[NetWmStateSkipTaskbar];
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, main, atoms_[NetWmState], XCB_ATOM_ATOM, 32, 1, &skip);

    // What the window manager has answered by now: one property read,
    // answered by the X server itself. Without an answer yet, the window
    // opens with no frame counted.
    if (askedWindow_ != main)
        askFrameExtents(main);
    frame_ = QMargins();
    if (frameAwaited_ && readFrameExtents(main, frame_))
        frameAwaited_ = false;
    showCommand_ = showCommand;

    if (showCommand == showState::minimizedInactive) {
        // Only the taskbar entry, minimised; the main window appears at the
        // first restore.
        placeMainWindow();
        mainWindowPending_ = true;
        applicationWindow_.showMinimized();
        return;
    }
    applicationWindow_.show();
    // A window manager takes its requests in order: the main window would
    // be mapped only after the answer anyway. So it is shown as the answer
    // arrives, where the frame puts it, and the program meanwhile goes on;
    // a manager that passes over the request maps the taskbar entry's
    // window without answering, and the main window then opens as if there
    // were no frame (the check at its first map corrects that).
    if (frameAwaited_) {
        awaitingAnswer_ = true;
        return;
    }
    openMainWindow();
}

void X11Desktop::openMainWindow()
{
    if (!mainWindow_)
        return;
    placeMainWindow();
    if (showCommand_ == showState::maximized)
        mainWindow_->setWindowState(Qt::WindowMaximized);
    showMainWindow();
}

void X11Desktop::placeMainWindow()
{
    // The stored place and size are the outer ones, frame included.
    applyOpening(*mainWindow_, *form_, openingOf(*form_, frame_));
}

void X11Desktop::writeFrameHints(std::uint32_t window, const WindowStyle& style)
{
    // A frame without a sizing border that may still be maximised (a single
    // border with the maximise button): Qt's own hints always offer the
    // resizing, so the window manager is told the frame's functions here.
    // Any other frame is Qt's flags and, without a sizing border, a fixed
    // size.
    if (style.sizeable || !style.maximizable)
        return;
    std::uint32_t functions = mwmFuncMove | mwmFuncMaximize;
    std::uint32_t decorations = mwmDecorBorder | mwmDecorTitle | mwmDecorMaximize;
    if (style.closable) {
        functions |= mwmFuncClose;
        decorations |= mwmDecorMenu;
    }
    if (style.minimizable) {
        functions |= mwmFuncMinimize;
        decorations |= mwmDecorMinimize;
    }
    const std::uint32_t hints[5] = {mwmHintsFunctions | mwmHintsDecorations, functions, decorations, 0, 0};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atoms_[MotifWmHints], atoms_[MotifWmHints], 32, 5,
                        hints);
}

void X11Desktop::showMainWindow()
{
    mainWindowPending_ = false;
    placing_ = true;
    // Before the map, which is when a window manager chooses the frame (Qt's
    // show leaves these hints as they are).
    writeFrameHints(window(*mainWindow_), windowStyleOf(*form_));
    mainWindow_->show();
    // Owned by the application window: the window manager minimises and
    // restores the two together. Qt clears this on every show of a window
    // that is no dialog, so it is set afterwards.
    const xcb_window_t owner = window(applicationWindow_);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window(*mainWindow_), XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &owner);
    xcb_flush(connection_);
    mainWindow_->activateWindow();
}

void X11Desktop::activateMainWindow()
{
    // Still to be shown: it takes the activation as it appears.
    if (!mainWindow_ || awaitingAnswer_)
        return;
    if (mainWindowPending_) {
        // An activation of the entry while the window manager still shows
        // it minimised (as it maps it) restores nothing.
        if (!(applicationWindow_.windowStates() & Qt::WindowMinimized))
            showMainWindow();
        return;
    }
    if (mainWindow_->windowState() & Qt::WindowMinimized)
        mainWindow_->setWindowState(mainWindow_->windowState() & ~Qt::WindowMinimized);
    mainWindow_->activateWindow();
}

void X11Desktop::checkPlacement()
{
    placing_ = false;
    if (mainWindow_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    // Where the main window's client area really is on the screen, asked
    // before the frame is read: one round trip to the server for both.
    auto where = xcb_translate_coordinates(connection_, window(*mainWindow_), root_, 0, 0);
    QMargins real;
    if (!readFrameExtents(window(*mainWindow_), real))
        real = QMargins();
    const Opening opening = openingOf(*form_, real);
    const QRect client = opening.client;
    QPoint at(-1, -1);
    if (xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(connection_, where, nullptr)) {
        at = QPoint(reply->dst_x, reply->dst_y);
        std::free(reply);
    }
    if (real == frame_ && (at == client.topLeft() || !opening.placed) && mainWindow_->size() == client.size())
        return;
    frame_ = real;
    if (!opening.placed) {
        // The window manager's place stays; only the size follows the frame.
        applyOpening(*mainWindow_, *form_, opening);
        return;
    }
    if (mainWindow_->minimumSize() == mainWindow_->maximumSize())
        mainWindow_->setFixedSize(client.size());
    const std::uint32_t values[4] = {static_cast<std::uint32_t>(client.x()), static_cast<std::uint32_t>(client.y()),
                                     static_cast<std::uint32_t>(client.width()),
                                     static_cast<std::uint32_t>(client.height())};
    xcb_configure_window(connection_, window(*mainWindow_),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection_);
}

void X11Desktop::endProgram()
{
    placing_ = false;
    awaitingAnswer_ = false;
    mainWindowPending_ = false;
    applicationWindow_.hide();
    xcb_flush(connection_);
}

void X11Desktop::minimize()
{
    if (awaitingAnswer_) {
        // The main window, still to be shown, appears at the restore.
        awaitingAnswer_ = false;
        mainWindowPending_ = true;
    }
    if (!mainWindow_ || mainWindowPending_) {
        applicationWindow_.showMinimized();
        return;
    }
    // The window manager minimises the application window with it.
    mainWindow_->showMinimized();
}

void X11Desktop::restore()
{
    if (applicationWindow_.windowStates() & Qt::WindowMinimized)
        applicationWindow_.showNormal();
    activateMainWindow();
}

void X11Desktop::adoptWindow(QWidget& w)
{
    // Shown on the application window's behalf: no taskbar entry of its own,
    // minimised and restored with the program, in front of the main window.
    QWindow* handle = w.windowHandle();
    if (!handle || handle == &applicationWindow_)
        return;
    handle->setTransientParent(&applicationWindow_);
    const xcb_atom_t skip = atoms_[NetWmStateSkipTaskbar];
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window(w), atoms_[NetWmState], XCB_ATOM_ATOM, 32, 1, &skip);
}

bool X11Desktop::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched != &applicationWindow_ && watched != mainWindow_) {
        // A dialog of the program (the error box) about to be mapped.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow() && (w->windowType() == Qt::Dialog))
            adoptWindow(*w);
        return false;
    }
    if (watched != &applicationWindow_)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        // Close on the taskbar entry's menu: a close of the main window.
        event->ignore();
        if (mainWindow_)
            mainWindow_->close();
        return true;
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
        // A click on the taskbar entry activates the application window;
        // the main window takes the activation over.
        activateMainWindow();
        break;
    case QEvent::WindowStateChange:
        // Restored from the taskbar: minimised before, no longer. Qt 6.11
        // also reports the entry's window as it is mapped, not yet
        // minimised by the window manager; that is no restore.
        if (mainWindowPending_ && (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized) &&
            !(applicationWindow_.windowStates() & Qt::WindowMinimized))
            showMainWindow();
        break;
    default:
        break;
    }
    return false;
}

bool X11Desktop::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
        // The window manager's answer to the request for the frame.
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (frameAwaited_ && change->window == askedWindow_ && change->atom == atoms_[NetFrameExtents] &&
            change->state == XCB_PROPERTY_NEW_VALUE)
            frameAnswered();
        return false;
    }
    if (!mainWindow_)
        return false;
    if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && awaitingAnswer_ &&
        reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window(applicationWindow_)) {
        // The window manager has passed over the request unanswered.
        openMainWindowLater();
        return false;
    }
    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        // The window manager offers the focus to the application window (a
        // click on the taskbar entry): the main window takes it instead.
        // While the main window is still to appear, the restore shows it.
        const auto* offer = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (offer->window == window(applicationWindow_) && offer->format == 32 && offer->type == atoms_[WmProtocols] &&
            offer->data.data32[0] == atoms_[WmTakeFocus] && !mainWindowPending_)
            activateMainWindow();
        return false;
    }
    if (!placing_)
        return false;
    if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        if (map->window == window(*mainWindow_))
            checkPlacement();
    }
    return false;
}

}  // namespace panel
