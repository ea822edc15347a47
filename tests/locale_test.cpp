// A description means the same in every locale. The platform layer switches
// the process to the user's locale, and in a Turkish one with an 8-bit code
// page the upper case of "i" is not "I" and the bytes above 127 are letters:
// property paths, names, identifiers, asset names and the program's title
// must still follow the ASCII rule there.
//
// The locale is built from Debian's locale sources (package `locales`) into
// a folder of the test's own, which glibc is pointed at with LOCPATH; the
// system's locales are not touched, and the folder is removed at the end.
#include "fake_metrics.h"

#include "core/failure.h"
#include "core/loader.h"
#include "core/messages.h"
#include "core/parser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace panel {
namespace {

namespace fs = std::filesystem;

constexpr const char* turkish = "tr_TR.ISO-8859-9";

// Every asset name that reaches the resolver has content.
std::optional<Bytes> anyAsset(const std::string&) { return Bytes{0x42}; }

// "loaded" and what the case looks at, or the failure with its place.
std::string outcomeOf(const std::string& text)
{
    try {
        testing::FakeMetrics metrics;
        const auto form = buildForm(parseDescription(text, "locale.form", anyAsset), testing::screenOf(metrics));
        std::string out = "loaded, BorderIcons " + std::to_string(form->borderIcons()) + ", visible " +
                          std::to_string(form->visible());
        for (const auto& c : form->components())
            if (c.get() != form.get())
                out += ", " + c->name();
        return out;
    } catch (const Failure& f) {
        return locatedFailureText(f.kind(), f.message(), {{}, f.place().line, f.place().column}, " @");
    }
}

class Locales : public ::testing::Test {
protected:
    // The Turkish locale, built once for the suite.
    static void SetUpTestSuite()
    {
        std::string pattern = (fs::temp_directory_path() / "panels-locale-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "no temporary folder";
        folder_ = pattern;
        const std::string target = (fs::path(folder_) / turkish).string();
        const char* argv[] = {"localedef", "-i", "tr_TR", "-f", "ISO-8859-9", target.c_str(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ), 0)
            << "localedef could not be started (Debian: libc-bin, locales)";
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "localedef could not build " << turkish << " (Debian: locales)";
        ::setenv("LOCPATH", folder_.c_str(), 1);
    }

    static void TearDownTestSuite()
    {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
        if (!folder_.empty()) {
            std::error_code ignored;
            fs::remove_all(folder_, ignored);
        }
    }

    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    // Switches the whole process to `name` and checks that it took.
    static void use(const char* name)
    {
        ASSERT_NE(std::setlocale(LC_ALL, name), nullptr) << name;
        if (std::string_view(name) == turkish) {
            // The locale's own rules are in force: without them the test
            // would prove nothing.
            ASSERT_EQ(std::tolower('I'), 0xFD);
            ASSERT_NE(std::isalpha(0xC7), 0);
        }
    }

    static inline std::string folder_;
};

TEST_F(Locales, DescriptionsMeanTheSameInEveryLocale)
{
    struct Case {
        const char* what;
        std::string text;
        std::string outcome;
    };
    const std::string head = "TForm1 Form1 {\n";
    const std::vector<Case> cases = {
        {"property paths, letter case aside", head + "  bordericons = [biSystemMenu]\n  VISIBLE = True\n}\n",
         "loaded, BorderIcons 1, visible 1"},
        {"names that differ only in the case of an i",
         head + "  TLabel Image1 {\n  }\n  TLabel image1 {\n  }\n}\n",
         "EComponentError: A component named image1 already exists @4:3"},
        {"a byte above 127 in a name", head + "  TLabel L\xC7 {\n  }\n}\n",
         "EReadError: Invalid stream format @2:11"},
        {"the same name written as a string", head + "  TLabel \"L\xC7\" {\n  }\n}\n",
         "EComponentError: ''L\xC7'' is not a valid component name @2:3"},
        {"a byte above 127 in a property path", head + "  Capt\xFDon = \"x\"\n}\n",
         "EReadError: Invalid stream format @2:7"},
        {"a byte above 127 in an identifier value", head + "  BorderStyle = bs\xC7\n}\n",
         "EReadError: Invalid stream format @2:19"},
        {"a byte above 127 in an asset's name",
         head + "  TImage Image1 {\n    Picture.Data = bytes { file \"\xC7.jpg\" }\n  }\n}\n",
         "EReadError: Invalid stream format @3:28"},
    };
    for (const char* locale : {"C", turkish}) {
        use(locale);
        for (const Case& c : cases)
            EXPECT_EQ(outcomeOf(c.text), c.outcome) << c.what << " in " << locale;
    }
}

TEST_F(Locales, TheTitleIsLowerCasedTheSameInEveryLocale)
{
    for (const char* locale : {"C", turkish}) {
        use(locale);
        EXPECT_EQ(titleFromPath("/usr/bin/LIGHT_PANEL"), "Light_panel") << locale;
        EXPECT_EQ(titleFromPath("/usr/bin/I\xDD\xC7"), "I\xDD\xC7") << locale;
    }
}

}  // namespace
}  // namespace panel
