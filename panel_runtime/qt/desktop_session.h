// What the runtime asks of the desktop for its one main window: show the
// program (its taskbar entry and the window, at the window's stored outer
// place and in its start-up state), minimise and restore it as a whole, and
// take the taskbar entry away at the end. One session per program, chosen by
// the platform Qt runs on: on an X server the window manager is asked for
// what only it can give (qt/x11_desktop.h); anywhere else (Wayland, the
// offscreen platform) Qt's own window calls are all there is.
#pragma once

#include "qt/x11_show.h"

#include <memory>

class QWidget;
class QWindow;

namespace panel {

class Form;

class DesktopSession {
public:
    // The session for the platform Qt runs on; `applicationWindow` is the
    // program's taskbar entry's window where the desktop has one.
    static std::unique_ptr<DesktopSession> forPlatform(QWindow& applicationWindow);
    virtual ~DesktopSession() = default;

    // The main window is made, from its own stored values (its frame's
    // hints, and its size where that is held); its components are still to
    // be read and built. The desktop may start its part of the show now.
    virtual void announceMainWindow(QWidget& mainWindow, const Form& form, StartAs startAs) = 0;
    // Shows the program: the main window where and as large as `form` has
    // it open (qt/window_style.h), maximised, or (Minimized) only the
    // taskbar entry, the window appearing at the first restore in its
    // normal state.
    virtual void showProgram(QWidget& mainWindow, const Form& form, StartAs startAs) = 0;
    // The program ends before its main window was shown (the window could
    // not be built): the taskbar entry goes, as if it had never shown.
    virtual void withdraw() = 0;
    // Minimises the whole program; restores it with the focus where it was.
    virtual void minimize() = 0;
    virtual void restore() = 0;
    // After the loop: the taskbar entry goes with the main window.
    virtual void endProgram() = 0;
};

}  // namespace panel
