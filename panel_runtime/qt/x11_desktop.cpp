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

#include <algorithm>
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

// ICCCM's state of a window that is minimised (WM_STATE, WM_CHANGE_STATE).
constexpr std::uint32_t iconicState = 3;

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
        "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_DEMANDS_ATTENTION",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_SPLASH",
        "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ICON_NAME", "_NET_WM_NAME", "UTF8_STRING",
        "_MOTIF_WM_HINTS", "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_STATE", "WM_CHANGE_STATE",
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

X11Desktop::ManagerFacts X11Desktop::readManager() const
{
    // A window manager announces itself by a check window on the root window
    // and lists what it supports in _NET_SUPPORTED. Both asked at once: one
    // round trip to the server.
    auto check = xcb_get_property(connection_, 0, root_, atoms_[NetSupportingWmCheck], XCB_ATOM_WINDOW, 0, 1);
    auto supported = xcb_get_property(connection_, 0, root_, atoms_[NetSupported], XCB_ATOM_ATOM, 0, 4096);
    ManagerFacts facts;
    xcb_window_t checkWindow = XCB_WINDOW_NONE;
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, check, nullptr)) {
        facts.running =
            reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) == 4;
        if (facts.running)
            checkWindow = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
    }
    if (!facts.running) {
        xcb_discard_reply(connection_, supported.sequence);
        return facts;
    }
    // Its name, on the check window (EWMH), asked before the list is read.
    auto name = xcb_get_property(connection_, 0, checkWindow, atoms_[NetWmName], atoms_[Utf8String], 0, 64);
    for (const std::uint32_t atom : atomsFrom(supported.sequence)) {
        facts.answersFrames = facts.answersFrames || atom == atoms_[NetRequestFrameExtents];
        facts.skipsTaskbar = facts.skipsTaskbar || atom == atoms_[NetWmStateSkipTaskbar];
    }
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, name, nullptr)) {
        const std::string_view text(static_cast<const char*>(xcb_get_property_value(reply)),
                                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        facts.offersEveryWindow = text.substr(0, 6) == "IceWM ";
        facts.switcherSkipsSplash = text == "Fluxbox";
        std::free(reply);
    }
    return facts;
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

void X11Desktop::announceMainWindow(QWidget& mainWindow, const Form& form, StartAs startAs)
{
    mainWindow_ = &mainWindow;
    form_ = &form;
    // A held size is one of the frame's hints: the stored one, until the
    // components are read and the window scaled with them.
    if (holdsSize(windowStyleOf(form)))
        mainWindow.setFixedSize(openingOf(form, {}).client.size());
    ShowEvent announce{ShowEventKind::Announce, startAs};
    manager_ = readManager();
    announce.managerAnswersFrames = manager_.answersFrames;
    announce.managerHasTaskbar = !manager_.running || manager_.skipsTaskbar;
    take(announce);
}

void X11Desktop::showProgram(QWidget& mainWindow, const Form& form, StartAs startAs)
{
    mainWindow_ = &mainWindow;
    form_ = &form;
    take({ShowEventKind::Show, startAs});
}

void X11Desktop::withdraw() { take({ShowEventKind::Withdraw}); }
void X11Desktop::minimize() { take({ShowEventKind::Minimize}); }
void X11Desktop::restore() { take({ShowEventKind::Restore}); }
void X11Desktop::endProgram() { take({ShowEventKind::End}); }

void X11Desktop::take(const ShowEvent& event)
{
    pending_.push_back(event);
    if (taking_)
        return;
    taking_ = true;
    while (!pending_.empty()) {
        const ShowEvent next = pending_.front();
        pending_.pop_front();
        for (const ShowAction action : show_.handle(next))
            perform(action);
    }
    taking_ = false;
    xcb_flush(connection_);
}

void X11Desktop::perform(ShowAction action)
{
    QWindow& entry = applicationWindow_;
    switch (action) {
    case ShowAction::WriteFrameHints:
        writeFrameHints(window(*mainWindow_), windowStyleOf(*form_));
        break;
    case ShowAction::AskFrame:
        askFrameExtents();
        break;
    case ShowAction::SkipTaskbar: {
        // The taskbar entry is the application window's; the main window
        // asks to be left out, before it is mapped, which is when a window
        // manager reads the request.
        const xcb_atom_t skip = atoms_[NetWmStateSkipTaskbar];
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window(*mainWindow_), atoms_[NetWmState],
                            XCB_ATOM_ATOM, 32, 1, &skip);
        break;
    }
    case ShowAction::ShowEntry:
        prepareApplicationWindow();
        entry.show();
        break;
    case ShowAction::MinimizeEntry:
        prepareApplicationWindow();
        // Not shown yet: mapped minimised. Shown: the manager is asked.
        if (!entry.isVisible())
            entry.showMinimized();
        else if (!entryIconic_)
            iconify(window(entry));
        break;
    case ShowAction::RestoreEntry:
        // A map brings a minimised window back (ICCCM).
        if (entryIconic_ || (entry.windowStates() & Qt::WindowMinimized))
            xcb_map_window(connection_, window(entry));
        break;
    case ShowAction::PlaceMain:
        // What the window manager has set by now: one property read,
        // answered by the X server itself.
        if (!readFrameExtents(window(*mainWindow_), frame_))
            frame_ = QMargins();
        placeMainWindow();
        break;
    case ShowAction::PlaceUnframed:
        frame_ = QMargins();
        placeMainWindow();
        break;
    case ShowAction::MaximizeMain:
        mainWindow_->setWindowState(Qt::WindowMaximized);
        break;
    case ShowAction::OpenLater:
        // Shown from the loop, not from within Qt's handling of the event.
        QMetaObject::invokeMethod(this, [this] { take({ShowEventKind::Open}); }, Qt::QueuedConnection);
        break;
    case ShowAction::ShowMain:
        showMainWindow();
        break;
    case ShowAction::CheckPlacement:
        checkPlacement();
        break;
    case ShowAction::FollowFrame:
        followFrame();
        break;
    case ShowAction::ActivateMain:
        activateMainWindow();
        break;
    case ShowAction::MinimizeMain:
        if (!mainIconic_)
            iconify(window(*mainWindow_));
        break;
    case ShowAction::HideEntry:
        entry.hide();
        break;
    case ShowAction::DestroyEntry:
        entry.destroy();
        break;
    case ShowAction::EntryToMain:
        giveEntryToMainWindow();
        break;
    case ShowAction::CalmEntry:
        changeState(window(entry), false, atoms_[NetWmStateDemandsAttention]);
        break;
    }
}

void X11Desktop::askFrameExtents()
{
    // The window manager reads the frame from the window's hints as they
    // are when it takes the request, so they are written first. Its answer
    // is the property, set on the (still unmapped) window, which announces
    // itself by a PropertyNotify.
    askManager(window(*mainWindow_), atoms_[NetRequestFrameExtents]);
}

void X11Desktop::askManager(std::uint32_t w, std::uint32_t type, std::uint32_t d0, std::uint32_t d1,
                            std::uint32_t d3)
{
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = w;
    request.type = type;
    request.data.data32[0] = d0;
    request.data.data32[1] = d1;
    request.data.data32[3] = d3;
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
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
    // Out of the manager's window switcher, where only its type keeps it
    // out; the manager then takes it out of the taskbar too, and it is
    // asked back in as that shows (nativeEventFilter).
    if (manager_.switcherSkipsSplash) {
        const xcb_atom_t splash = atoms_[NetWmWindowTypeSplash];
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window(app), atoms_[NetWmWindowType], XCB_ATOM_ATOM,
                            32, 1, &splash);
    }
}

qreal X11Desktop::scale() const { return mainWindow_->devicePixelRatioF(); }

Opening X11Desktop::openingIn(QMargins frame) const { return openingOf(*form_, frame, scale()); }

void X11Desktop::placeMainWindow()
{
    // The stored place and size are the outer ones, frame included. Where
    // Qt's logical pixels cannot hold the device pixels exactly (a factor
    // of 1.5, or of 2 around a frame of an odd size), the check after the
    // map configures them.
    Opening opening = openingIn(frame_);
    opening.client = logicalOf(opening.client, scale());
    applyOpening(*mainWindow_, *form_, opening);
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
    // Before the map, which is when a window manager chooses the frame (Qt's
    // show leaves these hints as they are).
    writeFrameHints(window(*mainWindow_), windowStyleOf(*form_));
    mainWindow_->show();
    mainWindow_->activateWindow();
}

void X11Desktop::activateMainWindow()
{
    // A map brings a minimised window back (ICCCM), whatever Qt took its
    // state to be.
    if (mainIconic_ || (mainWindow_->windowState() & Qt::WindowMinimized))
        xcb_map_window(connection_, window(*mainWindow_));
    mainWindow_->activateWindow();
}

void X11Desktop::iconify(std::uint32_t w) { askManager(w, atoms_[WmChangeState], iconicState); }

void X11Desktop::iconicStateChanged(std::uint32_t w)
{
    const bool entry = w == window(applicationWindow_);
    bool& known = entry ? entryIconic_ : mainIconic_;
    bool iconic = known;
    auto cookie = xcb_get_property(connection_, 0, w, atoms_[WmState], atoms_[WmState], 0, 2);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr)) {
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            iconic = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply)) == iconicState;
        std::free(reply);
    }
    if (iconic == known)
        return;
    known = iconic;
    if (iconic)
        take({entry ? ShowEventKind::EntryMinimized : ShowEventKind::MainMinimized});
    else
        take({entry ? ShowEventKind::EntryRestored : ShowEventKind::MainRestored});
}

bool X11Desktop::readStanding(Standing& standing) const
{
    // Maximised, minimised or full screen, the window manager has it.
    // Minimised as the manager's WM_STATE says, which the show follows: Qt
    // reads the same change only after this program has (a window that
    // mutter 48 held minimised until it showed it was still minimised to
    // Qt as its first map was checked, and stayed where it was mapped).
    if (mainIconic_ || (mainWindow_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return false;
    // Where the main window's client area really is on the screen and how
    // large, asked before the frame is read: one round trip to the server
    // for all three.
    const xcb_window_t main = window(*mainWindow_);
    auto where = xcb_translate_coordinates(connection_, main, root_, 0, 0);
    auto size = xcb_get_geometry(connection_, main);
    if (!readFrameExtents(main, standing.frame))
        standing.frame = QMargins();
    standing.client = QRect(-1, -1, 0, 0);
    if (xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(connection_, where, nullptr)) {
        standing.client.moveTo(reply->dst_x, reply->dst_y);
        std::free(reply);
    }
    if (xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection_, size, nullptr)) {
        standing.client.setSize(QSize(reply->width, reply->height));
        std::free(reply);
    }
    return true;
}

void X11Desktop::checkPlacement()
{
    Standing standing;
    if (!readStanding(standing))
        return;
    const Opening opening = openingIn(standing.frame);
    const QRect client = opening.client;
    if (standing.frame == frame_ && (standing.client.topLeft() == client.topLeft() || !opening.placed) &&
        standing.client.size() == client.size())
        return;
    frame_ = standing.frame;
    if (!opening.placed) {
        // The window manager's place stays; only the size follows the frame.
        configureMainWindow(client, false);
        return;
    }
    configureMainWindow(client);
}

void X11Desktop::followFrame()
{
    Standing standing;
    if (!readStanding(standing))
        return;
    const QMargins real = standing.frame;
    if (real == frame_)
        return;
    // The first frame set after the window opened without one is the one it
    // opens with, wherever the window manager's framing has it for the
    // moment. Any later one (a manager that came back, or another) is
    // followed only where the window still stands as it was placed, or
    // where the manager put it keeping its client area or its outer corner:
    // a window the user moved stays.
    const QPoint at = standing.client.topLeft();
    const Opening was = openingIn(frame_);
    const Opening now = openingIn(real);
    const QPoint keptCorner = was.client.topLeft() + QPoint(real.left() - frame_.left(), real.top() - frame_.top());
    const bool asPlaced = at == was.client.topLeft() || at == keptCorner || at == now.client.topLeft();
    const bool firstFrame = frame_.isNull();
    frame_ = real;
    if (!(firstFrame || asPlaced) || !now.placed)
        return;
    configureMainWindow(now.client);
}

void X11Desktop::configureMainWindow(const QRect& client, bool move)
{
    // Qt's size hints, in its logical pixels, the nearest it has; the
    // window itself exactly as asked.
    if (mainWindow_->minimumSize() == mainWindow_->maximumSize())
        mainWindow_->setFixedSize(logicalOf(client, scale()).size());
    const std::uint32_t values[4] = {static_cast<std::uint32_t>(client.x()), static_cast<std::uint32_t>(client.y()),
                                     static_cast<std::uint32_t>(client.width()),
                                     static_cast<std::uint32_t>(client.height())};
    const std::uint16_t size = XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    xcb_configure_window(connection_, window(*mainWindow_),
                         move ? XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | size : size, move ? values : values + 2);
    xcb_flush(connection_);
}

std::vector<std::uint32_t> X11Desktop::atomsFrom(unsigned int sequence) const
{
    std::vector<std::uint32_t> atoms;
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, {sequence}, nullptr)) {
        if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto* list = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            atoms.assign(list, list + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    return atoms;
}

std::vector<std::uint32_t> X11Desktop::atomsOf(std::uint32_t w, std::uint32_t property) const
{
    return atomsFrom(xcb_get_property(connection_, 0, w, property, XCB_ATOM_ATOM, 0, 4096).sequence);
}

bool X11Desktop::propertyHolds(std::uint32_t w, std::uint32_t property, std::uint32_t atom) const
{
    const std::vector<std::uint32_t> atoms = atomsOf(w, property);
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

void X11Desktop::changeState(std::uint32_t w, bool add, std::uint32_t state)
{
    // A mapped window's state is changed by asking the window manager
    // (source 1: the program itself).
    askManager(w, atoms_[NetWmState], add ? 1 : 0, state, 1);
}

void X11Desktop::giveEntryToMainWindow()
{
    const xcb_window_t main = window(*mainWindow_);
    // The program's title where a taskbar reads the name of a window's
    // entry (its icon name); the title bar keeps the caption.
    const QByteArray title = applicationWindow_.title().toUtf8();
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, main, atoms_[NetWmIconName], atoms_[Utf8String], 8,
                        static_cast<std::uint32_t>(title.size()), title.constData());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, main, XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.constData());
    changeState(main, false, atoms_[NetWmStateSkipTaskbar]);
    applicationWindow_.hide();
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
    {
        ShowEvent activated{ShowEventKind::EntryActivated};
        activated.entryMinimized = entryIconic_ || bool(applicationWindow_.windowStates() & Qt::WindowMinimized);
        activated.mainFocused = mainFocused_;
        take(activated);
        break;
    }
    default:
        break;
    }
    return false;
}

bool X11Desktop::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !mainWindow_)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        // The window manager's answer to the question about the frame, or
        // the frame of one that came later.
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->state != XCB_PROPERTY_NEW_VALUE)
            break;
        // Minimised or brought back, by whichever hand: the manager says
        // so in the window's WM_STATE.
        if (change->atom == atoms_[WmState] &&
            (change->window == window(*mainWindow_) || change->window == window(applicationWindow_))) {
            iconicStateChanged(change->window);
            break;
        }
        if (change->window == window(*mainWindow_)) {
            if (change->atom == atoms_[NetFrameExtents])
                take({ShowEventKind::FrameAnswered});
            // A minimise that the main window's frame offers and the
            // manager does not allow: it allows none to a window left out
            // of the taskbar.
            else if (change->atom == atoms_[NetWmAllowedActions] && !show_.mainIsEntry() &&
                     windowStyleOf(*form_).minimizable &&
                     !propertyHolds(change->window, atoms_[NetWmAllowedActions], atoms_[NetWmActionMinimize]))
                take({ShowEventKind::MinimizeRefused});
        } else if (change->window == window(applicationWindow_) && change->atom == atoms_[NetWmState] &&
                   !show_.mainIsEntry()) {
            const std::vector<std::uint32_t> state = atomsOf(change->window, atoms_[NetWmState]);
            const auto holds = [&state](std::uint32_t atom) {
                return std::find(state.begin(), state.end(), atom) != state.end();
            };
            // The entry is what the taskbar lists: left out by the manager
            // (for its type, or a rule of its own), it is asked back in,
            // once each time it is left out, so that a manager that keeps
            // it out is not asked again and again.
            const bool skipped = holds(atoms_[NetWmStateSkipTaskbar]);
            if (skipped && !entrySkipped_) {
                changeState(change->window, false, atoms_[NetWmStateSkipTaskbar]);
                xcb_flush(connection_);
            }
            entrySkipped_ = skipped;
            if (holds(atoms_[NetWmStateDemandsAttention]))
                take({ShowEventKind::EntryAsked});
        }
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        if (map->window == window(applicationWindow_))
            take({ShowEventKind::EntryMapped});
        else if (map->window == window(*mainWindow_)) {
            take({ShowEventKind::MainMapped});
            // Once the main window shows, it takes the entry over where a
            // separate entry would be offered twice.
            if (manager_.offersEveryWindow && !show_.mainIsEntry())
                take({ShowEventKind::EntryUnwanted});
        }
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        // The window manager offers the focus to the application window (a
        // click on the taskbar entry): the main window takes it instead.
        const auto* offer = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (offer->window == window(applicationWindow_) && offer->format == 32 && offer->type == atoms_[WmProtocols] &&
            offer->data.data32[0] == atoms_[WmTakeFocus]) {
            ShowEvent offered{ShowEventKind::FocusOffered};
            offered.mainFocused = mainFocused_;
            take(offered);
        }
        break;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
        // The focus moving within the main window (to or from a window
        // inside it, or following the pointer) and the focus held by a
        // grab (a window manager's switcher) leave it where it is.
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        if (focus->event != window(*mainWindow_) || focus->detail == XCB_NOTIFY_DETAIL_INFERIOR ||
            focus->detail == XCB_NOTIFY_DETAIL_POINTER || focus->mode == XCB_NOTIFY_MODE_GRAB ||
            focus->mode == XCB_NOTIFY_MODE_UNGRAB)
            break;
        mainFocused_ = (event->response_type & 0x7f) == XCB_FOCUS_IN;
        break;
    }
    default:
        break;
    }
    return false;
}

}  // namespace panel
