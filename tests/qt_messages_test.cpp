// The runtime's decisions on what Qt prints hold on the Qt it runs on: the
// messages it acts on are still Qt's, worded as the rules expect, and each
// rule takes what it should and nothing else.
#include "qt/qt_messages.h"
#include "qt/startup_environment.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace panel {
namespace {

struct Printed {
    QtMsgType type;
    std::string category;
    QString text;
};
std::vector<Printed> printed;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    printed.push_back({type, context.category ? context.category : "default", text});
}

TEST(QtMessages, TheRuntimeFolderWithheldIsNeitherMadeNorComplainedAbout)
{
    // Where the process has no runtime folder, Qt is started pointed at one
    // that cannot be made; Qt still looks for its sandbox marker there as
    // it starts, complains, and must make nothing. Its temporary folder is
    // one of the test's own, where its fallback folder would appear.
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));

    prepareEnvironment({});
    ASSERT_TRUE(runtimeFolderWithheld());
    printed.clear();
    const QtMessageHandler before = qInstallMessageHandler(collect);
    const QString found = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    qInstallMessageHandler(before);
    restoreEnvironment();

    EXPECT_TRUE(found.isEmpty()) << found.toStdString();
    EXPECT_TRUE(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << "Qt made a runtime folder in the temporary folder";
    ASSERT_FALSE(printed.empty()) << "Qt no longer complains: the rule that holds it back may go";
    for (const Printed& p : printed) {
        EXPECT_EQ(verdictOn(p.type, p.category.c_str(), p.text, true), MessageVerdict::HoldBack)
            << "not held back: " << p.text.toStdString();
        // Once the program runs, the same complaint is passed on.
        EXPECT_EQ(verdictOn(p.type, p.category.c_str(), p.text, false), MessageVerdict::PassOn);
    }
    EXPECT_EQ(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"), hadRuntime);
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
    qputenv("TMPDIR", tmpBefore);
}

// The file of the library that holds `symbol`.
std::string libraryOf(const void* symbol)
{
    Dl_info info{};
    return dladdr(symbol, &info) && info.dli_fname ? info.dli_fname : "";
}

bool fileHolds(const std::string& path, const std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.find(text) != std::string::npos;
}

TEST(QtMessages, TheMessagesThatEndAProgramAreStillQtsOwn)
{
    // A thread that cannot be made and a keyboard map that cannot be built
    // cannot be provoked here without using up the process's memory; what
    // can be checked is that this Qt still prints them as the rules read
    // them, in the libraries that print them.
    const std::string core = libraryOf(reinterpret_cast<const void*>(&qVersion));
    ASSERT_FALSE(core.empty());
    const std::string libraries = core.substr(0, core.find_last_of('/') + 1);
    const std::string xcb = libraries + "libQt6XcbQpa.so.6";
    struct Source {
        std::string library;
        const char* text;
    };
    for (const Source& s : {Source{core, "QThread::start: Thread creation error"},
                            Source{xcb, "qt.qpa.xkeyboard"},
                            Source{xcb, "failed to compile a keymap"}})
        EXPECT_TRUE(fileHolds(s.library, s.text)) << s.library << " no longer holds \"" << s.text << "\"";
}

struct VerdictCase {
    const char* name;
    QtMsgType type;
    const char* category;
    const char* text;
    bool startingUp;
    MessageVerdict verdict;
};

class Verdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdicts, EachRuleTakesItsMessagesAndNoOthers)
{
    const VerdictCase& c = GetParam();
    EXPECT_EQ(verdictOn(c.type, c.category, QString::fromLatin1(c.text), c.startingUp), c.verdict);
}

constexpr auto end217 = MessageVerdict::EndWithRuntimeError;
constexpr auto passOn = MessageVerdict::PassOn;

INSTANTIATE_TEST_SUITE_P(
    Table, Verdicts,
    ::testing::Values(
        VerdictCase{"NoThreadAtStart", QtCriticalMsg, "default",
                    "QThread::start: Thread creation error: Resource temporarily unavailable", true, end217},
        VerdictCase{"NoThreadLater", QtCriticalMsg, "default",
                    "QThread::start: Thread creation error: Resource temporarily unavailable", false, end217},
        VerdictCase{"ThreadWarningOnly", QtWarningMsg, "default", "QThread::start: Thread creation error", false,
                    passOn},
        VerdictCase{"NoKeymap", QtCriticalMsg, "qt.qpa.xkeyboard", "xkb_keymap_new_from_names failed", true, end217},
        VerdictCase{"KeymapNotCompiled", QtWarningMsg, "qt.qpa.xkeyboard", "failed to compile a keymap", true, end217},
        VerdictCase{"OtherKeyboardWarning", QtWarningMsg, "qt.qpa.xkeyboard", "unknown key", true, passOn},
        VerdictCase{"KeymapLater", QtCriticalMsg, "qt.qpa.xkeyboard", "xkb_keymap_new_from_names failed", false,
                    passOn},
        VerdictCase{"FatalAtStart", QtFatalMsg, "default", "could not connect to display", true, end217},
        VerdictCase{"AnyOtherWarning", QtWarningMsg, "qt.qpa.xcb", "QXcbConnection: XCB error", true, passOn}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panel
