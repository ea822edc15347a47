#include "qt/application.h"

#include "qt/form_window.h"
#include "qt/shallow_display.h"
#include "core/jpeg_picture.h"
#include "core/loader.h"
#include "core/messages.h"
#include "core/parser.h"
#include "qt/platform.h"
#include "qt/qt_metrics.h"
#include "qt/startup_tuning.h"
#include "qt/timer_service.h"
#include "qt/window_style.h"
#include "qt/desktop_session.h"
#include "qt/panel_icon.xpm"

#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/socket.h>
#include <string_view>
#include <unistd.h>

namespace panel {

TApplication* TApplication::instance_ = nullptr;

namespace {

// The module-relative address and the module's file name of a code address.
std::pair<std::string, std::uintptr_t> locate(const void* address)
{
    Dl_info info{};
    if (address && dladdr(address, &info) && info.dli_fbase) {
        std::string module = info.dli_fname ? info.dli_fname : "";
        const auto slash = module.find_last_of('/');
        if (slash != std::string::npos)
            module.erase(0, slash + 1);
        return {module, reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase)};
    }
    return {"", reinterpret_cast<std::uintptr_t>(address)};
}

// A box can be shown only where a person can see and answer it.
bool canShowBoxes()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// SIGTERM and SIGHUP, which a desktop session sends when it ends, end the
// program normally. The handler only writes to a socket that the loop
// watches; no thread and no timer.
int signalSocket[2] = {-1, -1};
// Only while a loop runs does anything read that socket. Outside one (the
// runtime is still setting itself up: connecting to the display, loading
// Qt's plugins, making the windows), a signal ends the process at once with
// exit code 0. The programs keep no file or setting, so there is nothing to
// end in order, and a session that ends must not wait for a start-up that
// may itself wait on the display: a signal left for a loop that had not
// begun went unheard while the window was being made and the display never
// answered (a start-up short of memory waited for good there).
volatile std::sig_atomic_t loopWatches = 0;

// A loop that reads the socket runs for as long as this lives.
class LoopWatch {
public:
    LoopWatch() : before_(loopWatches) { loopWatches = signalSocket[1] >= 0 ? 1 : 0; }
    ~LoopWatch() { loopWatches = before_; }
    LoopWatch(const LoopWatch&) = delete;
    LoopWatch& operator=(const LoopWatch&) = delete;

private:
    std::sig_atomic_t before_;
};

void onSignal(int)
{
    if (!loopWatches)
        ::_exit(0);
    const char c = 1;
    [[maybe_unused]] auto n = ::write(signalSocket[0], &c, 1);
}

QtMessageHandler previousHandler = nullptr;
bool startingUp = false;

void runtimeMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const void* caller = __builtin_extract_return_addr(__builtin_return_address(0));
    // Qt's complaints about the runtime folder that the start-up tuning
    // took away on purpose (where there was none to use) tell nobody
    // anything (Qt reports a folder it could not make as a critical
    // message).
    if (startingUp && (type == QtWarningMsg || type == QtCriticalMsg) &&
        message.startsWith(QLatin1String("QStandardPaths: ")) && qgetenv("XDG_RUNTIME_DIR") == noRuntimeFolder)
        return;
    // No thread can be made (the address space or the number of processes
    // is used up): Qt's session-bus connection would wait for good for a
    // thread that never runs, and no signal could end the panel. It cannot
    // run as it should, so it ends as one that cannot start.
    if (type == QtCriticalMsg && message.startsWith(QLatin1String("QThread::start: Thread creation error")))
        endWithRuntimeError(locate(caller).second);
    // No keyboard map could be made at start (memory used up): Qt gives up
    // the display connection and then waits for good for its reader
    // thread, which waits on the display. Qt says so as a critical message,
    // or as the warning that the map could not be compiled (seen at an
    // address space of 96 MB); a panel without a keyboard map could not
    // take the keys it relies on either.
    if (startingUp && (type == QtCriticalMsg || message == QLatin1String("failed to compile a keymap")) &&
        context.category && std::string_view(context.category) == "qt.qpa.xkeyboard")
        endWithRuntimeError(locate(caller).second);
    // The runtime could not set itself up (no display).
    if (type == QtFatalMsg && startingUp)
        endWithRuntimeError(locate(caller).second);
    if (previousHandler)
        previousHandler(type, context, message);
}

}  // namespace

void endWithRuntimeError(std::uintptr_t offset)
{
    // Nothing here allocates: this is also how a program ends when memory
    // ran out where no failure could be passed on.
    const RuntimeErrorText text = runtimeErrorText(217, offset);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::_Exit(217);
}

void installStartupMessageHandler()
{
    startingUp = true;
    previousHandler = qInstallMessageHandler(runtimeMessageHandler);
}

void finishStartupMessageHandler() { startingUp = false; }

// The message loop's dispatch: a failure escaping any window's processing of
// a message is shown in the error box, and the loop goes on.
class TApplication::Loop : public QApplication {
public:
    Loop(int& argc, char** argv, TApplication& app) : QApplication(argc, argv), app_(app) {}

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            app_.showException(e);
        }
        return false;
    }

private:
    TApplication& app_;
};

TApplication::TApplication(int& argc, char** argv, std::string programPath, ResourceTable resources)
    : programPath_(std::move(programPath)), title_(titleFromPath(programPath_)), resources_(resources)
{
    instance_ = this;
    preparePlatform();
    // Qt's start-up work that no panel needs is cut before Qt begins it.
    tuneStartup(resources_);
    qt_ = std::make_unique<Loop>(argc, argv, *this);
    QApplication::setQuitOnLastWindowClosed(false);
    setUpPlatform();
    QApplication::setWindowIcon(QIcon(QPixmap(panel_icon_xpm)));

    // Timers are armed through the loop; a failure escaping a timer's
    // handler goes to the error box like any other.
    timers_ = std::make_unique<QtTimerService>();
    timers_->onFailure = [this](const Failure& f) { showException(f); };
    setTimerService(timers_.get());

    // The taskbar entry's window: a bare window, never painted, so it has
    // none of a widget's drawing store, style or accessible interface.
    appWindow_ = std::make_unique<QWindow>();
    appWindow_->setTitle(QString::fromStdString(title_));
    desktop_ = DesktopSession::forPlatform(*appWindow_);

    installTerminationSignals();
    if (signalSocket[1] >= 0) {
        auto* notifier = new QSocketNotifier(signalSocket[1], QSocketNotifier::Read, qt_.get());
        QObject::connect(notifier, &QSocketNotifier::activated, qt_.get(), [this] {
            char buf[16];
            [[maybe_unused]] auto n = ::read(signalSocket[1], buf, sizeof buf);
            terminate();
        });
    }
}

void installTerminationSignals()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Non-blocking: a burst of signals can never block the handler.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSocket) != 0)
        signalSocket[0] = signalSocket[1] = -1;
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

TApplication::~TApplication()
{
    finalize();
    instance_ = nullptr;
}

std::unique_ptr<Form> TApplication::buildFromText(std::string_view text, const std::string& fileName,
                                                  const AssetResolver& assets, int pixelsPerInch)
{
    const Node root = parseDescription(text, fileName, assets);
    return buildForm(root, screenFacts(metrics_, pixelsPerInch));
}

std::string TApplication::startupErrorReport(const Failure& f) const
{
    auto [module, offset] = locate(f.address());
    if (module.empty())
        module = titleFromPath(programPath_);
    return startupErrorText(f.kind(), module, offset, f.message());
}

void TApplication::createForm(WindowClass kind, Form*& reference)
{
    reference = nullptr;
    // A failure passes on out of the entry point, where the runtime ends the
    // program with the start-up report (endWithFailure).
    if (form_)
        throw failures::secondMainWindow(kind.name);
    const Resource* description = resources_.find(kind.name);
    if (!description)
        throw failures::resourceNotFound(kind.name);
    const AssetResolver assets = [this](const std::string& name) -> std::optional<Bytes> {
        if (const Resource* asset = resources_.find(name))
            return Bytes(asset->data, asset->data + asset->size);
        return std::nullopt;
    };
    const Node root = parseDescription(description->text(), kind.name, assets);
    // The window first, from its own stored values (its frame, title and
    // icon), then its components: the desktop's part of the show (the
    // frame's size, the taskbar entry) starts with the window and goes on
    // while the components are read and built.
    auto form = readWindow(root, screenFacts(metrics_));
    auto window = std::make_unique<FormWindow>(*form, nullptr, FormWindow::Contents::Later);
    window->onCloseRequested = [this] { terminate(); };
    window->onFailure = [this](const Failure& f) { showException(f); };
    window->setWindowIcon(QApplication::windowIcon());
    const StartAs startAs = startAsOf(startupShowCommand(*form, showState_));
    desktop_->announceMainWindow(*window, *form, startAs);
    loadComponents(*form, root);
    window->buildContents();
    // Where and as large as stored, scaled; the desktop session fits the
    // frame.
    applyOpening(*window, *form, openingOf(*form, {}));
    windowsMade(*form);
    form_ = std::move(form);
    window_ = std::move(window);
    reference = form_.get();
}

void TApplication::endWithFailure(const std::exception& e)
{
    const std::string report = startupErrorReport(failures::fromException(e));
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
    if (desktop_ && !running_)
        desktop_->withdraw();
    if (canShowBoxes()) {
        QMessageBox box(QMessageBox::Critical, QString::fromLatin1(startupErrorCaption),
                        QString::fromUtf8(report.data(), static_cast<qsizetype>(report.size())), QMessageBox::Ok);
        const LoopWatch watch;
        const auto drawn = ShallowDisplay::attachIfNeeded(box);
        box.exec();
    }
    finalize();
    std::exit(1);
}

void TApplication::run()
{
    running_ = true;
    if (!window_) {
        running_ = false;
        return;
    }
    desktop_->showProgram(*window_, *form_, startAsOf(startupShowCommand(*form_, showState_)));
    {
        const LoopWatch watch;
        exitCode_ = qt_->exec();
    }
    running_ = false;
    // The end-of-run clean-up: hide, then destroy the window and all of its
    // components.
    window_->hide();
    window_.reset();
    form_.reset();
    // The taskbar entry goes with the window.
    desktop_->endProgram();
    finalize();
}

void TApplication::finalize()
{
    // The runtime's parts go now, in reverse order, while Qt's own globals
    // still live: once the entry point returns, libraries tear down their
    // globals before a program's, and Qt's application object must not
    // outlive them. The window and its components (timers included) go
    // before the timer service and the loop.
    desktop_.reset();
    window_.reset();
    form_.reset();
    setTimerService(nullptr);
    timers_.reset();
    appWindow_.reset();
    qt_.reset();
}

void TApplication::terminate()
{
    QMetaObject::invokeMethod(
        qt_.get(),
        [this] {
            // Boxes still waiting are not shown: the end closes the one up
            // and ends the loop beneath it, as it ended every box's loop.
            ending_ = true;
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

void TApplication::showException(const std::exception& e)
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    const std::string text = errorBoxText(failures::fromException(e).message());
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    if (!canShowBoxes())
        return;
    // The box's own loop goes on drawing the window, and a failure there (a
    // picture refused in each of many group boxes) comes back here while the
    // box is up. On the classic runtime each such failure opened a box of
    // its own from within the loop of the one before, at the same place on
    // the screen: the user saw one box in front and closed them one after
    // the other. A loop within a loop per failure is a stack that grows with
    // the number of failures (383 boxes came to nearly 5,000 frames), so
    // here a failure that arrives while a box is up waits its turn, and the
    // user still sees one box at a time, each with its own failure, in the
    // order the failures came, the next as soon as the one before is closed.
    pendingBoxes_.push_back(text);
    if (boxShown_)
        return;
    boxShown_ = true;
    QWidget* active = QApplication::activeWindow();
    QWidget* focus = QApplication::focusWidget();
    while (!pendingBoxes_.empty() && !ending_) {
        const std::string next = std::move(pendingBoxes_.front());
        pendingBoxes_.pop_front();
        QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_),
                        QString::fromUtf8(next.data(), static_cast<qsizetype>(next.size())), QMessageBox::Ok);
        box.setWindowModality(Qt::ApplicationModal);
        const auto drawn = ShallowDisplay::attachIfNeeded(box);
        box.exec();
    }
    pendingBoxes_.clear();
    boxShown_ = false;
    if (active) {
        active->activateWindow();
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    }
}

void TApplication::minimize()
{
    if (desktop_)
        desktop_->minimize();
}

void TApplication::restore()
{
    if (desktop_)
        desktop_->restore();
}

}  // namespace panel
