// What only an X11 window manager shows of a program: where the main window
// opens and how large it is with its frame, the program's one taskbar entry,
// minimising and restoring the whole program, and the close requests that
// reach the application window.
//
// The application window is a 1 x 1 frameless window with an empty shape,
// titled with the program's title: it is the one window a taskbar lists. The
// main window asks to be left out of the taskbar and is transient for the
// application window, so the window manager minimises and restores the two
// together. The application window never takes the input focus itself: a
// click on the taskbar entry, which asks the window manager to activate it,
// reaches the program as the manager's offer of the focus, and the program
// activates the main window, whose focus is where it was. So no window but
// the main window is ever active, for a screen reader as for the desktop.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <memory>

class QWidget;
class QWindow;
struct xcb_connection_t;

namespace panel {

class Form;
struct WindowStyle;

class X11Desktop : public QObject, public QAbstractNativeEventFilter {
public:
    // The desktop's side of the program when it runs on an X server; null on
    // any other platform. Makes `applicationWindow` the taskbar entry's window.
    static std::unique_ptr<X11Desktop> attach(QWindow& applicationWindow);
    ~X11Desktop() override;

    // Shows the program: the taskbar entry, then the main window where and
    // as large as `form` has it open (qt/window_style.h), its frame as the
    // window manager draws it (shown from the loop as the window manager's
    // answer about the frame arrives, when it is not there yet), in the
    // start-up show command
    // (showState::maximized; minimizedInactive: only the taskbar entry
    // shows, and the first restore shows the main window in its normal
    // state).
    void showProgram(QWidget& mainWindow, const Form& form, int showCommand);
    // The main window is made with its frame's hints (Qt's flags and, where
    // the size is held, its size), from the window's own stored values; its
    // components are still to be read and built. The window manager is asked
    // now how large its frame will be, and the taskbar entry shows unless
    // the program starts minimised: the window manager does both while the
    // program builds the window, so the answer is there by the show and the
    // main window is mapped at once.
    void announceMainWindow(QWidget& mainWindow, const Form& window, int showCommand);
    // The program ends before its main window was shown (the window could
    // not be built): the taskbar entry goes, as if it had never shown.
    void withdraw();
    // Minimises the whole program; restores it with the focus where it was.
    void minimize();
    void restore();
    // After the loop: the taskbar entry goes with the main window.
    void endProgram();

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
        MotifWmHints,
        WmProtocols,
        WmTakeFocus,
        AtomCount
    };

    X11Desktop(xcb_connection_t* connection, QWindow& applicationWindow);
    void internAtoms();
    std::uint32_t window(const QWidget& w) const;
    std::uint32_t window(const QWindow& w) const;
    bool windowManagerSupports(std::uint32_t atom) const;
    bool readFrameExtents(std::uint32_t window, QMargins& extents) const;
    void askFrameExtents(std::uint32_t window);
    void frameAnswered();
    void openMainWindow();
    void openMainWindowLater();
    void prepareApplicationWindow();
    void placeMainWindow();
    void writeFrameHints(std::uint32_t window, const WindowStyle& style);
    void checkPlacement();
    void showMainWindow();
    void activateMainWindow();
    void adoptWindow(QWidget& w);

    xcb_connection_t* connection_;
    std::uint32_t root_ = 0;
    std::uint32_t atoms_[AtomCount] = {};
    QWindow& applicationWindow_;
    QPointer<QWidget> mainWindow_;
    const Form* form_ = nullptr;
    QMargins frame_;
    // The window asked about, and whether its answer is still to be taken.
    std::uint32_t askedWindow_ = 0;
    bool frameAwaited_ = false;
    // The taskbar entry shows; the main window follows the window manager's
    // answer (or its passing over the request).
    bool awaitingAnswer_ = false;
    int showCommand_ = 0;
    // The main window is still hidden: the program was started minimised.
    bool mainWindowPending_ = false;
    // The first map of the main window is still to be checked against the
    // frame the window manager really put around it.
    bool placing_ = false;
};

}  // namespace panel
