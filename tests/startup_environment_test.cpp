// The environment a program starts Qt in: what the runtime sets, that a
// setting the user made wins over a start-up cut, and that every variable
// Qt reads only while it starts is the user's again afterwards.
#include "qt/startup_environment.h"

#include "core/parser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace panel {
namespace {

std::map<std::string, std::string> environment()
{
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        all[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
    }
    return all;
}

std::optional<std::string> valueOf(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

// Sets the variables a case starts from, and puts the process's own back at
// the end.
class SavedEnvironment {
public:
    explicit SavedEnvironment(const std::vector<std::pair<const char*, const char*>>& given)
    {
        for (const char* name : {"QT_IM_MODULE", "QT_NO_GLIB", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCREEN_SCALE_FACTORS",
                                 "XDG_RUNTIME_DIR",
                                 "TMPDIR", "DBUS_SESSION_BUS_ADDRESS", "LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LANG"}) {
            saved_.emplace_back(name, valueOf(name));
            ::unsetenv(name);
        }
        for (const auto& [name, value] : given)
            ::setenv(name, value, 1);
    }
    ~SavedEnvironment()
    {
        for (const auto& [name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct EnvironmentCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> given;  // the user's
    bool windowTakesText;
    std::vector<std::pair<const char*, const char*>> whileStarting;  // nullptr: unset
};

class StartupEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(StartupEnvironment, HoldsWhileQtStartsAndIsTheUsersAgainAfterwards)
{
    const EnvironmentCase& c = GetParam();
    const SavedEnvironment saved(c.given);
    const auto before = environment();
    prepareEnvironment({c.windowTakesText});
    for (const auto& [name, value] : c.whileStarting) {
        if (value)
            EXPECT_EQ(valueOf(name), std::optional<std::string>(value)) << name;
        else
            EXPECT_EQ(valueOf(name), std::nullopt) << name;
    }
    restoreEnvironment();
    // Everything as the user had it; only the bus stays shut off where none
    // runs, for the program's life.
    auto after = environment();
    if (!before.count("DBUS_SESSION_BUS_ADDRESS") && after.count("DBUS_SESSION_BUS_ADDRESS")) {
        EXPECT_EQ(after["DBUS_SESSION_BUS_ADDRESS"], "disabled:");
        after.erase("DBUS_SESSION_BUS_ADDRESS");
    }
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupEnvironment,
    ::testing::Values(
        // No text typed: no input method, unless the user chose one.
        EnvironmentCase{"NoTextNoInputMethod", {}, false, {{"QT_IM_MODULE", "none"}}},
        EnvironmentCase{"TextKeepsTheInputMethod", {}, true, {{"QT_IM_MODULE", nullptr}}},
        EnvironmentCase{"UsersInputMethodWins", {{"QT_IM_MODULE", "ibus"}}, false, {{"QT_IM_MODULE", "ibus"}}},
        // Qt's own loop, unless the user chose.
        EnvironmentCase{"OwnLoop", {}, true, {{"QT_NO_GLIB", "1"}}},
        EnvironmentCase{"UsersLoopWins", {{"QT_NO_GLIB", "0"}}, true, {{"QT_NO_GLIB", "0"}}},
        // The window scales itself: Qt never scales it again.
        EnvironmentCase{"NoSecondScaling", {{"QT_ENABLE_HIGHDPI_SCALING", "1"}}, true,
                        {{"QT_ENABLE_HIGHDPI_SCALING", "0"}}},
        // A screen's own factor is a zoom in Qt's own scaling, whatever the
        // user had; an empty list is none.
        EnvironmentCase{"ScreenFactorZooms",
                        {{"QT_SCREEN_SCALE_FACTORS", "2"}, {"QT_ENABLE_HIGHDPI_SCALING", "0"}},
                        true,
                        {{"QT_ENABLE_HIGHDPI_SCALING", "1"}, {"QT_SCREEN_SCALE_FACTORS", "2"}}},
        EnvironmentCase{"EmptyScreenFactors", {{"QT_SCREEN_SCALE_FACTORS", ""}}, true,
                        {{"QT_ENABLE_HIGHDPI_SCALING", "0"}}},
        // No runtime folder, or one named that is not there: none can be made.
        EnvironmentCase{"NoRuntimeFolder", {}, true, {{"XDG_RUNTIME_DIR", noRuntimeFolder}, {"TMPDIR", "/dev/null"}}},
        EnvironmentCase{"MissingRuntimeFolder",
                        {{"XDG_RUNTIME_DIR", "/nonexistent/run"}, {"TMPDIR", "/var/tmp"}},
                        true,
                        {{"XDG_RUNTIME_DIR", noRuntimeFolder}, {"TMPDIR", "/dev/null"}}},
        // A bus that runs is used; none running is never started.
        EnvironmentCase{"BusRunning",
                        {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/0/bus"}},
                        true,
                        {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/0/bus"}}},
        EnvironmentCase{"NoBus", {}, true, {{"DBUS_SESSION_BUS_ADDRESS", "disabled:"}}},
        // The character type Qt starts with: UTF-8 whatever the locale,
        // switched before Qt would switch it (and, from Qt 6.8, say so on
        // the error output); the other categories keep their values.
        EnvironmentCase{"LocaleUnset", {}, true, {{"LC_CTYPE", "C.UTF-8"}, {"LC_ALL", nullptr}}},
        EnvironmentCase{"PlainC", {{"LANG", "C"}}, true, {{"LC_CTYPE", "C.UTF-8"}, {"LANG", "C"}}},
        EnvironmentCase{"AlreadyUtf8", {{"LANG", "C.UTF-8"}}, true, {{"LC_CTYPE", nullptr}, {"LANG", "C.UTF-8"}}},
        EnvironmentCase{"AllCategoriesC",
                        {{"LC_ALL", "C"}},
                        true,
                        {{"LC_ALL", nullptr}, {"LC_CTYPE", "C.UTF-8"}, {"LC_NUMERIC", "C"}, {"LC_TIME", "C"}}},
        EnvironmentCase{"AllCategoriesUtf8", {{"LC_ALL", "C.UTF-8"}}, true, {{"LC_ALL", "C.UTF-8"}, {"LC_CTYPE", nullptr}}},
        EnvironmentCase{"MissingLocale", {{"LANG", "xx_YY.ISO-8859-1"}}, true, {{"LC_CTYPE", "C.UTF-8"}}}),
    [](const ::testing::TestParamInfo<EnvironmentCase>& info) { return std::string(info.param.name); });

TEST(StartupEnvironmentFolder, AUsableRuntimeFolderIsLeftAlone)
{
    char pattern[] = "/tmp/panels-runtime.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    ASSERT_EQ(::chmod(pattern, 0700), 0);
    {
        const SavedEnvironment saved({{"XDG_RUNTIME_DIR", pattern}});
        prepareEnvironment({});
        EXPECT_FALSE(runtimeFolderWithheld());
        EXPECT_EQ(valueOf("XDG_RUNTIME_DIR"), std::optional<std::string>(pattern));
        restoreEnvironment();
        // Open to others: not a runtime folder by the desktop's rules.
        ASSERT_EQ(::chmod(pattern, 0755), 0);
        prepareEnvironment({});
        EXPECT_TRUE(runtimeFolderWithheld());
        restoreEnvironment();
    }
    ::rmdir(pattern);
}

struct TextCase {
    const char* name;
    const char* description;
    bool takesText;
};

class WindowTakesText : public ::testing::TestWithParam<TextCase> {};

TEST_P(WindowTakesText, AsTheLoadingRulesLeaveItsControls)
{
    const Node root = parseDescription(GetParam().description, "test.form");
    EXPECT_EQ(windowTakesText(root), GetParam().takesText);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, WindowTakesText,
    ::testing::Values(
        TextCase{"NoEdit", "TForm1 Form1 {\n TButton B {\n }\n}\n", false},
        TextCase{"Edit", "TForm1 Form1 {\n TEdit E {\n }\n}\n", true},
        TextCase{"NestedEdit", "TForm1 Form1 {\n TGroupBox G {\n  TEdit E {\n  }\n }\n}\n", true},
        TextCase{"DisabledEdit", "TForm1 Form1 {\n TEdit E {\n  Enabled = False\n }\n}\n", false},
        TextCase{"ReadOnlyEdit", "TForm1 Form1 {\n TEdit E {\n  ReadOnly = True\n }\n}\n", false}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panel
