// The Debian package as `cpack -G DEB` makes it from the install rules: its
// control fields, its run-time dependencies and exactly which files it puts
// where. The package is made once by the test fixture `package_built`.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path packageDir = PANELS_PACKAGE_DIR;

std::pair<int, std::string> run(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return {-1, ""};
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    const int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string trim(std::string s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    return s.substr(i);
}

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string part; std::getline(in, part, sep);)
        out.push_back(trim(part));
    return out;
}

// The programs this tree builds, as the install rules saw them.
std::set<std::string> installedPrograms()
{
    const auto list = split(PANELS_INSTALLED, ',');
    return {list.begin(), list.end()};
}

class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const auto& e : fs::directory_iterator(packageDir))
            if (e.path().extension() == ".deb")
                deb_ = e.path();
    }
    void SetUp() override { ASSERT_FALSE(deb_.empty()) << "no .deb in " << packageDir; }

    static std::string field(const std::string& name)
    {
        const auto [code, out] = run("dpkg-deb -f '" + deb_.string() + "' " + name);
        EXPECT_EQ(code, 0);
        return trim(out);
    }

    // Path (without the leading ".") -> mode string, for regular files.
    static std::map<std::string, std::string> files()
    {
        const auto [code, out] = run("dpkg-deb -c '" + deb_.string() + "'");
        EXPECT_EQ(code, 0);
        std::map<std::string, std::string> result;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string mode, owner, size, date, time, path;
            fields >> mode >> owner >> size >> date >> time >> path;
            if (!mode.empty() && mode[0] == '-')
                result[path.substr(1)] = mode;
            else
                EXPECT_EQ(mode[0], 'd') << "neither a file nor a folder: " << line;
        }
        return result;
    }

    static fs::path deb_;
};

fs::path Package::deb_;

TEST_F(Package, ControlFields)
{
    const auto [code, arch] = run("dpkg --print-architecture");
    ASSERT_EQ(code, 0);
    const std::map<std::string, std::string> expected = {
        {"Package", "operator-panels"},
        {"Version", "1.0-1"},
        {"Architecture", trim(arch)},
        {"Section", "electronics"},
        {"Priority", "optional"},
        {"Recommends", "hicolor-icon-theme"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(field(name), value) << name;
    EXPECT_NE(field("Maintainer"), "");
    EXPECT_EQ(field("Description").rfind("operator panels for lamps, fans, appliances and a visitor counter\n", 0), 0u)
        << field("Description");
    // dpkg and apt show the description as it is: no line over 80 columns.
    std::istringstream description(field("Description"));
    for (std::string line; std::getline(description, line);)
        EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(deb_.filename().string(), "operator-panels_1.0-1_" + trim(arch) + ".deb");
}

// What installing the package pulls in: the libraries the programs link,
// found by dpkg-shlibdeps, and what they load or look up by name.
TEST_F(Package, DependsOnWhatThePanelsNeedAtRunTime)
{
    std::set<std::string> depends;
    for (const std::string& d : split(field("Depends"), ','))
        depends.insert(d.substr(0, d.find_first_of(" (")));
    for (const char* needed : {"libqt6widgets6", "libqt6gui6", "libqt6core6", "libjpeg62-turbo", "libc6",
                               "libstdc++6", "qt6-qpa-plugins", "fonts-liberation"})
        EXPECT_TRUE(depends.count(needed)) << needed << " is missing from Depends: " << field("Depends");
}

// Exactly the programs, their menu entries and the icon, under /usr.
TEST_F(Package, HoldsExactlyTheProgramsEntriesAndIcon)
{
    std::map<std::string, std::string> expected = {
        {"/usr/share/icons/hicolor/32x32/apps/operator-panels.png", "-rw-r--r--"},
        {"/usr/share/icons/hicolor/256x256/apps/operator-panels.png", "-rw-r--r--"},
        {"/usr/share/icons/hicolor/scalable/apps/operator-panels.svg", "-rw-r--r--"},
    };
    for (const std::string& p : installedPrograms()) {
        expected["/usr/bin/" + p] = "-rwxr-xr-x";
        expected["/usr/share/applications/" + p + ".desktop"] = "-rw-r--r--";
    }
    EXPECT_EQ(files(), expected);
}

class PackagedProgram : public Package, public ::testing::WithParamInterface<const char*> {};

// Each of the four panels is in the package with its entry, and its program
// finds its libraries where the system keeps them (no search path into the
// build tree).
TEST_P(PackagedProgram, IsInThePackage)
{
    const std::string program = GetParam();
    if (!installedPrograms().count(program))
        GTEST_SKIP() << program << " is not built in this tree yet";
    const auto list = files();
    EXPECT_TRUE(list.count("/usr/bin/" + program));
    EXPECT_TRUE(list.count("/usr/share/applications/" + program + ".desktop"));

    const fs::path root = fs::path(PANELS_PACKAGE_DIR) / ("extracted-" + program);
    fs::remove_all(root);
    ASSERT_EQ(run("dpkg-deb -x '" + deb_.string() + "' '" + root.string() + "'").first, 0);
    const auto [code, dynamic] = run("readelf -d '" + (root / "usr/bin" / program).string() + "'");
    ASSERT_EQ(code, 0);
    EXPECT_EQ(dynamic.find("RPATH"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find("RUNPATH"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("libQt6Widgets.so.6"), std::string::npos);
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Panels, PackagedProgram,
                         ::testing::Values("lamp_panel", "visitor_panel", "appliance_panel", "fan_panel"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
