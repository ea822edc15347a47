// The entry point of the Qt layer's test programs: the one application
// object of the process, on the offscreen platform, then the tests.
#include "qt/application.h"

#include <gtest/gtest.h>

#include <QByteArray>

int main(int argc, char** argv)
{
    // Test discovery runs the program at build time without the test
    // environment; it must never need a display either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Started as the programs start: Qt's complaints about the runtime
    // folder that start-up takes away on purpose are not passed on.
    panel::installStartupMessageHandler();
    panel::TApplication application(argc, argv, argc > 0 ? argv[0] : "qt_test", panel::ResourceTable{nullptr, 0});
    panel::finishStartupMessageHandler();
    return RUN_ALL_TESTS();
}
