// The fan panel with a start-up show state given on the command line, as a
// starting program passes one to a program on the system the panels come
// from: 3 opens the main window maximised, 7 starts the program minimised.
// With a second argument "error", a failure reaches the message loop as soon
// as it runs, so that the error box shows over the main window.
// The deliverables take no arguments; this test program exists so that the
// end-to-end suite can start the panel in those states on a real desktop.
#include "program/program.h"

#include "core/failure.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    Application->initialize();
    // The starting program's show command comes before the window, as a
    // starting program gives it before the program runs.
    if (argc > 1)
        Application->setStartupShowState(std::atoi(argv[1]));
    Application->createForm(TForm1, Form1);
    if (argc > 2 && std::strcmp(argv[2], "error") == 0) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] { Application->showException(panel::Failure(panel::FailureKind::InvalidOperation, "Kegagalan percobaan")); },
            Qt::QueuedConnection);
    }
    Application->run();
}
