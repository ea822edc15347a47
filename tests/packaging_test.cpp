// The Debian package as `cpack -G DEB` makes it from the install rules: its
// control fields, its run-time dependencies, exactly which files it puts
// where, its programs as a distribution builds them, its manual pages, its
// licence and history, and lintian's verdict on all of it. The package is
// made once by the test fixture `package_built`.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path packageDir = PANELS_PACKAGE_DIR;
const fs::path sourceDir = PANELS_SOURCE_DIR;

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

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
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
        // Qt's Wayland platform plugin: natively on a Wayland compositor.
        {"Suggests", "qt6-wayland"},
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

// What installing the package pulls in, and nothing more: the libraries the
// programs link, found by dpkg-shlibdeps (Qt's X11 platform plugin is in
// Qt's Gui library's package), and the fonts the panels' font is looked up
// as by name. A library's package is named as this release names it
// (Debian 13 renamed Qt's core library's package libqt6core6t64).
TEST_F(Package, DependsOnWhatThePanelsNeedAtRunTime)
{
    std::set<std::string> depends;
    for (const std::string& d : split(field("Depends"), ','))
        depends.insert(d.substr(0, d.find_first_of(" (")));
    const auto [archCode, multiarch] = run("dpkg-architecture -qDEB_HOST_MULTIARCH");
    ASSERT_EQ(archCode, 0);
    std::set<std::string> expected = {"fonts-liberation"};
    for (const char* library : {"libQt6Widgets.so.6", "libQt6Gui.so.6", "libQt6Core.so.6", "libjpeg.so.62",
                                "libxcb.so.1", "libc.so.6", "libstdc++.so.6", "libgcc_s.so.1"}) {
        const auto [code, owner] = run("dpkg-query -S '*/" + trim(multiarch) + "/" + library + "' 2>/dev/null");
        ASSERT_EQ(code, 0) << "no installed package holds " << library;
        // "package:arch: /path" (or "package: /path"); the first line's.
        expected.insert(owner.substr(0, owner.find_first_of(":")));
    }
    EXPECT_EQ(depends, expected) << field("Depends");
}

// Exactly the programs, their menu entries, metadata and manual pages, the
// icon, and the licence and history, under /usr.
TEST_F(Package, HoldsExactlyWhatItShould)
{
    std::map<std::string, std::string> expected = {
        {"/usr/share/icons/hicolor/scalable/apps/operator-panels.svg", "-rw-r--r--"},
        {"/usr/share/doc/operator-panels/copyright", "-rw-r--r--"},
        {"/usr/share/doc/operator-panels/changelog.Debian.gz", "-rw-r--r--"},
        {"/usr/share/lintian/overrides/operator-panels", "-rw-r--r--"},
    };
    for (const int size : {32, 48, 64, 128, 256})
        expected["/usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                 "/apps/operator-panels.png"] = "-rw-r--r--";
    for (const std::string& p : installedPrograms()) {
        expected["/usr/bin/" + p] = "-rwxr-xr-x";
        expected["/usr/share/applications/" + p + ".desktop"] = "-rw-r--r--";
        expected["/usr/share/metainfo/org.example.operator_panels." + p + ".metainfo.xml"] = "-rw-r--r--";
        expected["/usr/share/man/man1/" + p + ".1.gz"] = "-rw-r--r--";
    }
    EXPECT_EQ(files(), expected);
}

// The licence of the project (LICENSE, MIT) in Debian's machine-readable
// form, and the package's history, whose latest entry is this version.
TEST_F(Package, CarriesTheLicenceAndTheHistory)
{
    const fs::path root = packageDir / "extracted-doc";
    fs::remove_all(root);
    ASSERT_EQ(run("dpkg-deb -x '" + deb_.string() + "' '" + root.string() + "'").first, 0);
    const fs::path doc = root / "usr/share/doc/operator-panels";

    const std::string copyright = readFile(doc / "copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u)
        << copyright;
    EXPECT_NE(copyright.find("\nFiles: *\n"), std::string::npos) << copyright;
    EXPECT_NE(copyright.find("\nLicense: Expat\n"), std::string::npos) << copyright;
    // The licence's text, unfolded (one space in front of each line, "." for
    // an empty one), is LICENSE's from its grant on.
    std::string unfolded;
    const std::string paragraph = copyright.substr(copyright.rfind("\nLicense: Expat\n") + 16);
    std::istringstream lines(paragraph);
    for (std::string line; std::getline(lines, line);) {
        ASSERT_FALSE(line.empty() || line[0] != ' ') << "not a continuation line: \"" << line << "\"";
        unfolded += (line == " ." ? "" : line.substr(1)) + "\n";
    }
    const std::string licence = readFile(sourceDir / "LICENSE");
    const auto grant = licence.find("Permission is hereby granted");
    ASSERT_NE(grant, std::string::npos) << "LICENSE holds no MIT grant";
    EXPECT_EQ(licence.rfind("MIT License\n", 0), 0u);
    // Lines are folded differently; the words are the same.
    const auto words = [](const std::string& text) {
        std::istringstream in(text);
        std::vector<std::string> out;
        for (std::string w; in >> w;)
            out.push_back(w);
        return out;
    };
    EXPECT_EQ(words(unfolded), words(licence.substr(grant)));

    const auto [code, version] =
        run("gzip -dc '" + (doc / "changelog.Debian.gz").string() + "' | dpkg-parsechangelog -l - -S Version");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(trim(version), field("Version"));
    fs::remove_all(root);
}

// lintian, at every level: no error and no warning; an informational or
// pedantic tag, and a tag the package overrides, only where docs/package.md
// names it, with its reason.
TEST_F(Package, LintianFindsNothingToFix)
{
    const auto [code, out] =
        run("lintian --info --pedantic --show-overrides --tag-display-limit 0 '" + deb_.string() + "' 2>&1");
    ASSERT_NE(code, 127) << "lintian is not installed (scripts/test installs it): " << out;
    const std::string readme = readFile(sourceDir / "docs" / "package.md");
    const std::regex tagLine(R"(^([EWIPXO]): operator-panels(?: \w+)?: ([a-z0-9][a-z0-9+.-]*)\b.*)");
    std::istringstream lines(out);
    int tags = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, tagLine))
            continue;
        ++tags;
        const std::string level = m[1], tag = m[2];
        if (level == "E" || level == "W")
            ADD_FAILURE() << line;
        else
            EXPECT_NE(readme.find("`" + tag + "`"), std::string::npos)
                << "docs/package.md does not name the tag that stays: " << line;
    }
    // lintian's own failure (a package it cannot read) is not a clean bill.
    EXPECT_TRUE(code == 0 || tags > 0) << "lintian exited with " << code << ":\n" << out;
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

// Built with the distribution's hardening (read-only relocations bound at
// start-up, a position-independent program, the stack protector, the
// checked variants of the C library's string and print functions) and
// stripped as a package strips: no symbols, no compiler notes.
TEST_P(PackagedProgram, IsHardenedAndStripped)
{
    const std::string program = GetParam();
    if (!installedPrograms().count(program))
        GTEST_SKIP() << program << " is not built in this tree yet";
    const fs::path root = fs::path(PANELS_PACKAGE_DIR) / ("extracted-hardening-" + program);
    fs::remove_all(root);
    ASSERT_EQ(run("dpkg-deb -x '" + deb_.string() + "' '" + root.string() + "'").first, 0);
    const std::string file = "'" + (root / "usr/bin" / program).string() + "'";

    const auto [dynamicCode, dynamic] = run("readelf --wide --dynamic " + file);
    ASSERT_EQ(dynamicCode, 0);
    EXPECT_TRUE(std::regex_search(dynamic, std::regex(R"(\(FLAGS\)\s+BIND_NOW)"))) << dynamic;
    EXPECT_TRUE(std::regex_search(dynamic, std::regex(R"(\(FLAGS_1\)\s+Flags: NOW PIE)"))) << dynamic;
    const auto [headersCode, headers] = run("readelf --wide --program-headers " + file);
    ASSERT_EQ(headersCode, 0);
    EXPECT_NE(headers.find("GNU_RELRO"), std::string::npos) << headers;
    const auto [symbolsCode, symbols] = run("readelf --wide --dyn-syms " + file);
    ASSERT_EQ(symbolsCode, 0);
    EXPECT_NE(symbols.find(" __stack_chk_fail@"), std::string::npos) << "no stack protector";
    EXPECT_TRUE(std::regex_search(symbols, std::regex(R"( __\w+_chk@)"))) << "no checked (fortified) functions";

    const auto [sectionsCode, sections] = run("readelf --wide --section-headers " + file);
    ASSERT_EQ(sectionsCode, 0);
    for (const char* section : {" .symtab ", " .debug_info ", " .comment ", " .note "})
        EXPECT_EQ(sections.find(section), std::string::npos) << section << " is left:\n" << sections;
    fs::remove_all(root);
}

// The manual page: rendered by man without a warning, it names the program
// and its window, says that it reads no options and no files, gives the exit
// codes and what the program needs to show its window.
TEST_P(PackagedProgram, HasItsManualPage)
{
    const std::string program = GetParam();
    if (!installedPrograms().count(program))
        GTEST_SKIP() << program << " is not built in this tree yet";
    const fs::path root = fs::path(PANELS_PACKAGE_DIR) / ("extracted-man-" + program);
    fs::remove_all(root);
    ASSERT_EQ(run("dpkg-deb -x '" + deb_.string() + "' '" + root.string() + "'").first, 0);
    const std::string page = "'" + (root / "usr/share/man/man1" / (program + ".1.gz")).string() + "'";
    const std::string man = "env LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l " + page;
    const auto [warningsCode, warnings] = run(man + " 2>&1 >/dev/null");
    EXPECT_EQ(warningsCode, 0);
    EXPECT_EQ(warnings, "") << "man's warnings";
    auto [code, text] = run(man + " 2>/dev/null");
    ASSERT_EQ(code, 0);
    // Words broken at the end of a line are joined again, spaces evened out.
    text = std::regex_replace(text, std::regex("\u2010\n\\s*"), "");
    text = std::regex_replace(text, std::regex("\\s+"), " ");

    // The sections of a program's page, in order, and what each must say.
    const std::vector<std::pair<std::string, std::string>> sections = {
        {"NAME", program + " - "},
        {"SYNOPSIS", program},
        {"DESCRIPTION", "It shows one main window"},
        {"OPTIONS", "None: the program reads no options"},
        {"EXIT STATUS", "0 The window was closed"},
        {"ENVIRONMENT", "DISPLAY The X server"},
        {"FILES", "None. The program reads no file and keeps no settings"},
        {"SEE ALSO", ""},
    };
    std::vector<std::size_t> starts;
    for (const auto& [heading, says] : sections) {
        const auto h = text.find(" " + heading + " ", starts.empty() ? 0 : starts.back());
        ASSERT_NE(h, std::string::npos) << "no " << heading << " section after the one before:\n" << text;
        starts.push_back(h);
    }
    for (std::size_t i = 0; i + 1 < sections.size(); ++i) {
        const std::string body = text.substr(starts[i], starts[i + 1] - starts[i]);
        EXPECT_NE(body.find(sections[i].second), std::string::npos)
            << "the " << sections[i].first << " section does not say \"" << sections[i].second << "\": " << body;
    }
    for (const char* needed : {" 1 The window could not be built", " 217 No display could be opened",
                               "an X server, or a Wayland compositor", "qt6-wayland"})
        EXPECT_NE(text.find(needed), std::string::npos) << "the page does not say \"" << needed << "\":\n" << text;
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Panels, PackagedProgram,
                         ::testing::Values("lamp_panel", "visitor_panel", "appliance_panel", "fan_panel"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
