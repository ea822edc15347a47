#include "qt/desktop_session.h"

#include "qt/x11_desktop.h"

#include <QPointer>
#include <QWidget>

namespace panel {

namespace {

// A desktop that is reached only through Qt's window calls: the main window
// is the program's taskbar entry, and its frame and place are the
// compositor's (Wayland) or none (offscreen).
class PlainSession final : public DesktopSession {
public:
    void announceMainWindow(QWidget& mainWindow, const Form&, StartAs) override { window_ = &mainWindow; }

    void showProgram(QWidget& mainWindow, const Form&, StartAs startAs) override
    {
        window_ = &mainWindow;
        if (startAs == StartAs::Maximized)
            mainWindow.setWindowState(Qt::WindowMaximized);
        if (startAs == StartAs::Minimized) {
            mainWindow.setWindowState(Qt::WindowMinimized);
            mainWindow.show();
            return;
        }
        mainWindow.show();
        mainWindow.activateWindow();
    }

    void withdraw() override {}

    void minimize() override
    {
        if (window_)
            window_->showMinimized();
    }

    void restore() override
    {
        if (!window_)
            return;
        window_->showNormal();
        window_->activateWindow();
    }

    void endProgram() override { window_ = nullptr; }

private:
    QPointer<QWidget> window_;
};

}  // namespace

std::unique_ptr<DesktopSession> DesktopSession::forPlatform(QWindow& applicationWindow)
{
    if (auto x11 = X11Desktop::attach(applicationWindow))
        return x11;
    return std::make_unique<PlainSession>();
}

}  // namespace panel
