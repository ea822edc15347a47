// The application object: title, icon, the hidden application window that
// carries the program's one taskbar entry, building the main window, the
// message loop, failure reports and the end of the program.
#pragma once

#include "core/failure.h"
#include "core/form.h"
#include "core/parser.h"
#include "core/resource.h"
#include "qt/error_boxes.h"
#include "qt/qt_metrics.h"
#include "qt/qt_messages.h"
#include "qt/termination.h"
#include "qt/x11_show.h"

#include <QApplication>
#include <QWindow>

#include <cstdint>
#include <deque>
#include <exception>
#include <optional>
#include <memory>
#include <string>

namespace panel {

class FormWindow;
class QtTimerService;
class DesktopSession;

// The show commands a starting program may be given for its main window.
namespace showState {
inline constexpr int maximized = 3;
inline constexpr int minimizedInactive = 7;  // minimised, the focus left where it is
inline constexpr int startupDefault = 10;    // none given: as the window is stored
}  // namespace showState

// The class name of a window the program holds a description for.
struct WindowClass {
    const char* name;
};

class TApplication {
public:
    // `programPath` is the program's own file as the system reports it.
    TApplication(int& argc, char** argv, std::string programPath, ResourceTable resources);
    ~TApplication();

    const std::string& title() const { return title_; }

    // The three calls of a program's entry point. A program has one main
    // window: a second createForm is a failure.
    void initialize() {}
    void createForm(WindowClass kind, Form*& reference);
    void run();
    // The exit code the message loop ended with: 0 when the program ended
    // it, Qt's own when Qt did (1 for a display connection that broke,
    // from Qt 6.9 on, where earlier releases ended the process at once).
    int exitCode() const { return exitCode_; }

    // Posts the end of the message loop with exit code 0.
    void terminate();
    // Shows the error box for a failure that escaped during the loop.
    void showException(const std::exception& e);
    // Shows `text` as it stands on standard error and in the error box.
    void showMessage(const std::string& text);
    // The author's workbench: the main window is made from `root` (a
    // description read from a file, not from the program's resources), in
    // place of the one shown, where that one stands now, as the same
    // program's taskbar entry; before the run, it is the main window the run
    // shows. A failure to build the new window passes to the caller, and the
    // window shown stays as it was.
    void replaceForm(const Node& root);
    // A failure that no handler took outside the loop (while the main window
    // is built or first shown): the start-up error report on standard error
    // and in its box where a box can be shown, then the end of the program
    // with exit code 1.
    [[noreturn]] void endWithFailure(const std::exception& e);
    void minimize();
    // Destroys the window, its components and Qt's application object.
    void finalize();
    void restore();

    FormWindow* mainWindow() const { return window_.get(); }
    QWindow* applicationWindow() const { return appWindow_.get(); }

    // The show command the starting program passed (showState), given
    // before the main window is made: the desktop's part of the show starts
    // with the window, in that command. Given later, it is a failure.
    void setStartupShowState(int state);

    // The start-up error box's text for a failure while building.
    std::string startupErrorReport(const Failure& f) const;

    // Builds a window from a description text without a resource (tools),
    // for the screen's density or the one given.
    std::unique_ptr<Form> buildFromText(std::string_view text, const std::string& fileName,
                                        const AssetResolver& assets, int pixelsPerInch = 0);

    static TApplication* instance() { return instance_; }
    QtTextMetrics& metrics() { return metrics_; }

private:
    class Loop;
    // The main window's description as read at start.
    struct StartingDescription {
        std::optional<Node> root;
        std::exception_ptr failure;
    };
    // The class the programs name their main window by.
    static constexpr const char* mainWindowClass = "TForm1";
    Node readDescription(const std::string& name) const;
    // The description of `name`: the one read at start, once.
    Node takeDescription(const std::string& name);
    // The desktop's part of making the main window: announced, its
    // components read from `components` (none: read already), the widgets
    // built, placed as stored.
    std::unique_ptr<FormWindow> makeWindow(Form& form, const Node* components);

    std::unique_ptr<QApplication> qt_;
    std::string programPath_;
    std::string title_;
    ResourceTable resources_;
    QtTextMetrics metrics_;
    std::unique_ptr<QtTimerService> timers_;
    std::unique_ptr<QWindow> appWindow_;
    // The taskbar entry, the outer placement, minimise and restore.
    std::unique_ptr<DesktopSession> desktop_;
    StartingDescription starting_;
    std::unique_ptr<Form> form_;
    std::unique_ptr<FormWindow> window_;
    int showState_ = showState::startupDefault;
    // How the main window is shown, decided as it is made.
    StartAs startAs_ = StartAs::Normal;
    bool running_ = false;
    int exitCode_ = 0;
    ErrorBoxes boxes_;
    static TApplication* instance_;
};

}  // namespace panel
