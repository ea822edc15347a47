// The desktop session on an X server: what only an X11 window manager shows
// of a program: where the main window opens and how large it is with its
// frame, the program's one taskbar entry, minimising and restoring the whole
// program, and the close requests that reach the application window. Which
// of these is done when is the show's state machine (qt/x11_show.h); this
// turns the X server's events and the program's calls into its events and
// carries out its actions.
//
// The application window is a 1 x 1 frameless window with an empty shape,
// titled with the program's title: it is the one window a taskbar lists. The
// main window asks to be left out of the taskbar; whichever of the two the
// window manager minimises or restores, the program does the same to the
// other. The application window never takes the input focus itself: a
// click on the taskbar entry, which asks the window manager to activate it,
// reaches the program as the manager's offer of the focus, and the program
// activates the main window, whose focus is where it was. So no window but
// the main window is ever active, for a screen reader as for the desktop.
#pragma once

#include "qt/desktop_session.h"
#include "qt/window_style.h"
#include "qt/x11_show.h"

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QRect>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class QWidget;
class QWindow;
struct xcb_connection_t;

namespace panel {

class Form;
struct WindowStyle;

class X11Desktop final : public QObject, public DesktopSession, public QAbstractNativeEventFilter {
public:
    // The session when Qt runs on an X server; null on any other platform.
    // Makes `applicationWindow` the taskbar entry's window.
    static std::unique_ptr<X11Desktop> attach(QWindow& applicationWindow);
    ~X11Desktop() override;

    // The window manager is asked how large the main window's frame will
    // be, and the taskbar entry shows unless the program starts minimised:
    // the window manager does both while the program builds the window, so
    // the answer is there by the show and the main window is mapped at once.
    void announceMainWindow(QWidget& mainWindow, const Form& form, StartAs startAs) override;
    // The main window is shown as the window manager's answer about the
    // frame arrives (from the loop), when it is not there yet.
    void showProgram(QWidget& mainWindow, const Form& form, StartAs startAs) override;
    void withdraw() override;
    void minimize() override;
    void restore() override;
    void endProgram() override;

    ShowStage stage() const { return show_.stage(); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Atom {
        NetSupported,
        NetSupportingWmCheck,
        NetRequestFrameExtents,
        NetFrameExtents,
        NetWmState,
        NetWmStateSkipTaskbar,
        NetWmStateDemandsAttention,
        NetWmWindowType,
        NetWmWindowTypeSplash,
        NetWmAllowedActions,
        NetWmActionMinimize,
        NetWmIconName,
        NetWmName,
        Utf8String,
        MotifWmHints,
        WmProtocols,
        WmTakeFocus,
        WmState,
        WmChangeState,
        AtomCount
    };

    X11Desktop(xcb_connection_t* connection, QWindow& applicationWindow);
    void internAtoms();
    std::uint32_t window(const QWidget& w) const;
    std::uint32_t window(const QWindow& w) const;
    // What the window manager that runs now, if any, says it does.
    struct ManagerFacts {
        bool running = false;
        bool answersFrames = false;  // _NET_REQUEST_FRAME_EXTENTS
        bool skipsTaskbar = false;   // _NET_WM_STATE_SKIP_TASKBAR
        // Its own window switcher offers every window it manages, a window
        // left out of the taskbar too, and its own taskbar minimises only
        // a window it saw focused (icewm): a program of two windows is
        // offered twice there, and a click on its taskbar entry never
        // minimises it. No property says so; the manager's name does.
        bool offersEveryWindow = false;
        // Its window switcher offers every window it manages, a window left
        // out of the taskbar too, but for one of a type it keeps out of the
        // switcher (a splash screen's), which it also leaves out of the
        // taskbar until asked back in (fluxbox): the entry's window is
        // offered as well, and the panel takes two presses, unless it is
        // typed so. Its taskbar labels a window with its title, not its
        // icon name, so the main window cannot be the entry there.
        bool switcherSkipsSplash = false;
    };
    ManagerFacts readManager() const;
    bool readFrameExtents(std::uint32_t window, QMargins& extents) const;

    // The show's state machine takes `event`; its actions are carried out
    // in order.
    void take(const ShowEvent& event);
    void perform(ShowAction action);
    // The window manager's word on whether `window` is minimised (its
    // WM_STATE), as the show's event when it changed.
    void iconicStateChanged(std::uint32_t window);
    // Asks the window manager to minimise a mapped window, as ICCCM has it.
    void iconify(std::uint32_t window);
    // Sends the window manager a request about `window` (a client message
    // to the root window, as ICCCM and EWMH have it).
    void askManager(std::uint32_t window, std::uint32_t type, std::uint32_t d0 = 0, std::uint32_t d1 = 0,
                    std::uint32_t d3 = 0);
    // The atoms listed in `window`'s `property`.
    std::vector<std::uint32_t> atomsOf(std::uint32_t window, std::uint32_t property) const;

    void askFrameExtents();
    void prepareApplicationWindow();
    void placeMainWindow();
    void writeFrameHints(std::uint32_t window, const WindowStyle& style);
    // Where the main window's client area is on the screen and how large,
    // and the frame around it, in the server's device pixels; false where
    // the window's state leaves its place to the window manager.
    struct Standing {
        QRect client;
        QMargins frame;
    };
    bool readStanding(Standing& standing) const;
    // The device pixels a unit of the description takes on the main
    // window's screen: Qt's own scale factors, which Qt applies to its
    // widgets while the X server and the window manager count device pixels.
    qreal scale() const;
    // Where the main window opens inside `frame`, in device pixels.
    Opening openingIn(QMargins frame) const;
    void checkPlacement();
    void followFrame();
    // Gives the main window's client area this place (unless `move` is
    // false) and size, in device pixels.
    void configureMainWindow(const QRect& client, bool move = true);
    void showMainWindow();
    void activateMainWindow();
    void adoptWindow(QWidget& w);
    bool propertyHolds(std::uint32_t window, std::uint32_t property, std::uint32_t atom) const;
    // The atom list asked for by the property request numbered `sequence`.
    std::vector<std::uint32_t> atomsFrom(unsigned int sequence) const;
    void changeState(std::uint32_t window, bool add, std::uint32_t state);
    void giveEntryToMainWindow();

    xcb_connection_t* connection_;
    std::uint32_t root_ = 0;
    std::uint32_t atoms_[AtomCount] = {};
    QWindow& applicationWindow_;
    QPointer<QWidget> mainWindow_;
    const Form* form_ = nullptr;
    ProgramShow show_;
    // Events that arrive while the show's actions are carried out (a
    // window's change of state that the action itself made) wait their turn.
    std::deque<ShowEvent> pending_;
    bool taking_ = false;
    // Minimised, as the window manager last said of each window.
    bool mainIconic_ = false;
    bool entryIconic_ = false;
    // The main window has the input focus, as the X server last said (its
    // FocusIn and FocusOut, in the server's order, which Qt's own idea of
    // the active window may lag behind).
    bool mainFocused_ = false;
    // What the manager that ran as the main window was announced does.
    ManagerFacts manager_;
    // The entry's window was left out of the taskbar, as its _NET_WM_STATE
    // last said.
    bool entrySkipped_ = false;
    // The frame the main window was last placed around, in device pixels.
    QMargins frame_;
};

}  // namespace panel
