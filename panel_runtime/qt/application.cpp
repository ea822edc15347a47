#include "qt/application.h"

#include "qt/form_window.h"
#include "qt/error_boxes.h"
#include "core/jpeg_picture.h"
#include "core/loader.h"
#include "core/messages.h"
#include "core/parser.h"
#include "qt/platform.h"
#include "qt/qt_metrics.h"
#include "qt/startup_environment.h"
#include "qt/termination.h"
#include "qt/timer_service.h"
#include "qt/window_style.h"
#include "qt/desktop_session.h"
#include "qt/program_icon.h"

#include <QIcon>
#include <QPixmap>

#include <cstdio>

namespace panel {

TApplication* TApplication::instance_ = nullptr;

namespace {

// How long a start-up waits for the display, its connection and Qt's set-up
// on it (a fraction of a second on any machine the panels run on).
constexpr unsigned displayAnswerSeconds = 10;

}  // namespace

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
    : programPath_(std::move(programPath)),
      title_(titleFromPath(programPath_)),
      resources_(resources),
      boxes_(title_)
{
    instance_ = this;
    // The main window's description is read once, before Qt starts: what
    // Qt is started with depends on it (an input method only for a window
    // that takes typed text). A failure waits for createForm, which reports
    // it once Qt can show it.
    StartupFacts facts;
    facts.windowTakesText = false;
    if (resources_.find(mainWindowClass)) {
        try {
            starting_.root = readDescription(mainWindowClass);
        } catch (...) {
            starting_.failure = std::current_exception();
        }
        try {
            // Where a value would be refused, the load reports it; here the
            // worst is assumed.
            facts.windowTakesText = !starting_.root || windowTakesText(*starting_.root);
        } catch (...) {
            facts.windowTakesText = true;
        }
    }
    preparePlatform(facts);
    {
        // Qt waits for the display's answer to the connection without a
        // limit; a display that never answers would hold the program for
        // good, with no window and no message.
        const DisplayWatchdog watchdog(displayAnswerSeconds);
        qt_ = std::make_unique<Loop>(argc, argv, *this);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    setUpPlatform();
    QApplication::setWindowIcon(programIcon());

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

    watchTerminationSignals(*qt_, [this] { terminate(); });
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
    auto [module, offset] = codeLocation(f.address());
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
    const Node root = takeDescription(kind.name);
    // The window first, from its own stored values (its frame, title and
    // icon), then its components: the desktop's part of the show (the
    // frame's size, the taskbar entry) starts with the window and goes on
    // while the components are read and built.
    auto form = readWindow(root, screenFacts(metrics_));
    startAs_ = startAsOf(startupShowCommand(*form, showState_));
    auto window = makeWindow(*form, &root);
    form_ = std::move(form);
    window_ = std::move(window);
    reference = form_.get();
}

std::unique_ptr<FormWindow> TApplication::makeWindow(Form& form, const Node* components)
{
    auto window = std::make_unique<FormWindow>(form, nullptr, FormWindow::Contents::Later);
    window->onCloseRequested = [this] { terminate(); };
    window->onFailure = [this](const Failure& f) { showException(f); };
    window->setWindowIcon(QApplication::windowIcon());
    desktop_->announceMainWindow(*window, form, startAs_);
    if (components)
        loadComponents(form, *components);
    window->buildContents();
    // Where and as large as stored, scaled; the desktop session fits the
    // frame.
    applyOpening(*window, form, openingOf(form, {}));
    windowsMade(form);
    return window;
}

void TApplication::replaceForm(const Node& root)
{
    // Built whole before anything shown is touched: a fault leaves the
    // window as it is.
    std::unique_ptr<Form> form = buildForm(root, screenFacts(metrics_));
    checkWindowLimits(*form);
    if (window_) {
        // Where the window stands now, outer corner, is where the new one
        // opens; the rest is the new description's.
        const QPoint at = window_->frameGeometry().topLeft();
        form->setPosition(poDesigned);
        form->setLeft(at.x());
        form->setTop(at.y());
        window_->hide();
        desktop_->endProgram();
        window_.reset();
        form_.reset();
        desktop_ = DesktopSession::forPlatform(*appWindow_);
    }
    startAs_ = startAsOf(startupShowCommand(*form, showState_));
    window_ = makeWindow(*form, nullptr);
    form_ = std::move(form);
    if (running_)
        desktop_->showProgram(*window_, *form_, startAs_);
}

void TApplication::showMessage(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    boxes_.show(text);
}

Node TApplication::readDescription(const std::string& name) const
{
    const Resource* description = resources_.find(name);
    if (!description)
        throw failures::resourceNotFound(name);
    const AssetResolver assets = [this](const std::string& asset) -> AssetLookup {
        if (const Resource* found = resources_.find(asset))
            return Bytes(found->data, found->data + found->size);
        return {std::nullopt, "the program was built without it among its assets"};
    };
    return parseDescription(description->text(), name, assets);
}

Node TApplication::takeDescription(const std::string& name)
{
    if (name != mainWindowClass)
        return readDescription(name);
    StartingDescription starting = std::move(starting_);
    starting_ = {};
    if (starting.failure)
        std::rethrow_exception(starting.failure);
    if (starting.root)
        return std::move(*starting.root);
    return readDescription(name);
}

void TApplication::setStartupShowState(int state)
{
    // A window already announced to the desktop in another state would be
    // shown by a window manager still answering the first (a taskbar entry
    // mapped, then minimised while the manager reports it mapped).
    if (form_)
        throw failures::showCommandTooLate();
    showState_ = state;
}

void TApplication::endWithFailure(const std::exception& e)
{
    const std::string report = startupErrorReport(failures::fromException(e));
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
    if (desktop_ && !running_)
        desktop_->withdraw();
    boxes_.showStartupReport(report);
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
    desktop_->showProgram(*window_, *form_, startAs_);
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
            boxes_.ending();
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

void TApplication::showException(const std::exception& e)
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    showMessage(errorBoxText(failures::fromException(e).message()));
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
