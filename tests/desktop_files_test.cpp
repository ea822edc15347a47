// The menu entries and the icon theme's renderings of the program icon.
#include "core/parser.h"
#include "qt/panel_icon.xpm"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace panel {
namespace {

namespace fs = std::filesystem;

const fs::path sourceDir = PANELS_SOURCE_DIR;
const fs::path iconDir = PANELS_ICON_DIR;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a command; gives its exit code and what it printed on both streams.
std::pair<int, std::string> run(const std::string& command)
{
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return {-1, "cannot start " + command};
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    const int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

QImage drawing() { return QImage(panel_icon_xpm).convertToFormat(QImage::Format_ARGB32); }

// --- Icons -----------------------------------------------------------------

TEST(Icon, SmallRenderingIsTheDrawingPixelForPixel)
{
    const QImage png(QString::fromStdString((iconDir / "32x32/apps/operator-panels.png").string()));
    ASSERT_FALSE(png.isNull());
    const QImage expected = drawing();
    ASSERT_EQ(png.size(), QSize(32, 32));
    const QImage actual = png.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(actual.pixel(x, y), expected.pixel(x, y)) << "pixel " << x << "," << y;
}

// The sizes above the pixel drawing's, each drawn at its own size from the
// scalable drawing.
class LargerIcon : public ::testing::TestWithParam<int> {
protected:
    QImage rendering() const
    {
        const int n = GetParam();
        const std::string name = std::to_string(n) + "x" + std::to_string(n);
        return QImage(QString::fromStdString((iconDir / name / "apps/operator-panels.png").string()))
            .convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_P(LargerIcon, IsTheScalableDrawingRenderedAtItsSize)
{
    const int n = GetParam();
    const QImage actual = rendering();
    ASSERT_EQ(actual.size(), QSize(n, n));
    QSvgRenderer scalable(QString::fromStdString((sourceDir / "desktop/operator-panels.svg").string()));
    ASSERT_TRUE(scalable.isValid());
    EXPECT_EQ(scalable.viewBoxF(), QRectF(0, 0, 256, 256));
    QImage expected(n, n, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::Antialiasing);
    scalable.render(&painter, QRectF(0, 0, n, n));
    painter.end();
    expected = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            ASSERT_EQ(actual.pixel(x, y), expected.pixel(x, y)) << "pixel " << x << "," << y;
}

// Not the pixel drawing enlarged: the edges that are not straight (the
// bulb) are smooth, so colours between the drawing's own appear.
TEST_P(LargerIcon, IsDrawnAtItsSizeNotEnlarged)
{
    const int n = GetParam();
    const QImage actual = rendering();
    ASSERT_EQ(actual.size(), QSize(n, n));
    const QImage enlarged = drawing().scaled(n, n, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    std::set<QRgb> palette;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            palette.insert(drawing().pixel(x, y));
    int between = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            between += palette.count(actual.pixel(x, y)) == 0;
    EXPECT_NE(actual, enlarged.convertToFormat(QImage::Format_ARGB32));
    // The bulb's rim alone is about 2 pi r pixels long, r = 11/64 of the size.
    EXPECT_GE(between, n) << "pixels in colours between the drawing's";
}

// The same picture as the pixel drawing: brought down to 32 x 32, nearly
// every pixel has the drawing's colour there (they may differ along the
// bulb's outline, round instead of stepped, and along edges that fall
// between pixels at sizes that are no multiple of 32).
TEST_P(LargerIcon, ShowsThePixelDrawing)
{
    const QImage reduced =
        rendering().scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    const QImage expected = drawing();
    int close = 0;
    QString far;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb a = reduced.pixel(x, y), e = expected.pixel(x, y);
            const int d = std::abs(qRed(a) - qRed(e)) + std::abs(qGreen(a) - qGreen(e)) +
                          std::abs(qBlue(a) - qBlue(e)) + std::abs(qAlpha(a) - qAlpha(e));
            if (d <= 96)
                ++close;
            else
                far += QStringLiteral(" %1,%2").arg(x).arg(y);
        }
    EXPECT_GE(close, 32 * 32 * 90 / 100) << "pixels far from the drawing's:" << far.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargerIcon, ::testing::Values(48, 64, 128, 256),
                         [](const auto& info) { return std::to_string(info.param); });

// --- Menu entries and AppStream metadata ------------------------------------

struct Entry {
    const char* program;
    const char* name;         // Indonesian, as the panel's own texts
    const char* genericName;  // English
    const char* comment;      // English: what the window's title says
    const char* caption;      // the main window's title, the Indonesian comment
};

const Entry entries[] = {
    {"lamp_panel", "Kendali Lampu", "Lamp Control Panel", "Lamp control through the parallel port",
     "Kendali Lampu melalui Port Paralel"},
    {"visitor_panel", "Penghitung Pengunjung", "Visitor Counter Panel", "Room visitor counter through the serial port",
     "Penghitung Pengunjung Ruangan melalui Port Serial"},
    {"appliance_panel", "Kendali Peralatan Listrik", "Appliance Control Panel",
     "Simple electrical appliance control through the serial port",
     "Kendali Peralatan Listrik Sederhana melalui Port Serial"},
    {"fan_panel", "Kendali Fan Sirkulasi", "Fan Control Panel", "Circulation fan control through the parallel port",
     "Kendali Fan Sirkulasi melalui Port Paralel"},
};

void PrintTo(const Entry& e, std::ostream* os) { *os << e.program; }

class DesktopEntry : public ::testing::TestWithParam<Entry> {
protected:
    fs::path path() const { return sourceDir / "desktop" / (std::string(GetParam().program) + ".desktop"); }
    fs::path metainfoPath() const
    {
        return sourceDir / "desktop" / ("org.example.operator_panels." + std::string(GetParam().program) + ".metainfo.xml");
    }

    // The keys of the [Desktop Entry] group, localised ones as "Key[lang]".
    std::map<std::string, std::string> keys() const
    {
        std::map<std::string, std::string> out;
        std::istringstream in(readFile(path()));
        std::string line, group;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            if (line.front() == '[') {
                group = line;
                continue;
            }
            const auto eq = line.find('=');
            if (group == "[Desktop Entry]" && eq != std::string::npos)
                out[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return out;
    }
};

TEST_P(DesktopEntry, PassesTheValidator)
{
    ASSERT_TRUE(fs::exists(path())) << path();
    const auto [code, output] = run("desktop-file-validate '" + path().string() + "'");
    EXPECT_EQ(code, 0) << output;
    // No warnings or hints either.
    EXPECT_EQ(output, "");
}

TEST_P(DesktopEntry, StartsTheProgramAndMatchesItsWindows)
{
    const Entry& e = GetParam();
    auto k = keys();
    // Search words, checked for their form: lists ending in ";", in English
    // and in Indonesian, no word twice.
    for (const char* list : {"Keywords", "Keywords[id]"}) {
        const std::string words = k[list];
        EXPECT_TRUE(!words.empty() && words.back() == ';') << list << "=" << words;
        std::set<std::string> seen;
        std::istringstream in(words);
        for (std::string word; std::getline(in, word, ';');)
            EXPECT_TRUE(!word.empty() && seen.insert(word).second) << list << ": \"" << word << "\" in " << words;
        k.erase(list);
    }
    EXPECT_FALSE(k["GenericName[id]"].empty());
    k.erase("GenericName[id]");
    const std::map<std::string, std::string> expected = {
        {"Type", "Application"},
        {"Name", e.name},
        {"GenericName", e.genericName},
        {"Comment", e.comment},
        {"Comment[id]", e.caption},
        {"TryExec", e.program},
        {"Exec", e.program},
        {"Icon", "operator-panels"},
        {"Terminal", "false"},
        {"Categories", "Utility;"},
        // The programs' windows carry the program's file name as their class
        // (X11) and app id (Wayland).
        {"StartupWMClass", e.program},
    };
    EXPECT_EQ(k, expected);
}

// The Indonesian comment is the main window's title as the description
// gives it.
TEST_P(DesktopEntry, IndonesianCommentIsTheWindowTitle)
{
    const Entry& e = GetParam();
    const fs::path form = sourceDir / e.program / (std::string(e.program) + ".form");
    if (!fs::exists(form))
        GTEST_SKIP() << form << " is not there yet";
    // Assets (the lamp panel's bulb picture) stand next to the description.
    const AssetResolver assets = [&](const std::string& name) -> std::optional<Bytes> {
        const fs::path asset = form.parent_path() / name;
        if (!isPlainAssetName(name) || !fs::exists(asset))
            return std::nullopt;
        const std::string bytes = readFile(asset);
        return Bytes(bytes.begin(), bytes.end());
    };
    const Node root = parseDescription(readFile(form), form.filename().string(), assets);
    const Assignment* caption = nullptr;
    for (const Assignment& a : root.assignments)
        if (a.path == "Caption")
            caption = &a;
    ASSERT_NE(caption, nullptr);
    ASSERT_TRUE(std::holds_alternative<std::string>(caption->value));
    EXPECT_EQ(std::get<std::string>(caption->value), e.caption);
    EXPECT_EQ(keys()["Comment[id]"], e.caption);
}

TEST_P(DesktopEntry, MetadataPassesTheValidator)
{
    ASSERT_TRUE(fs::exists(metainfoPath())) << metainfoPath();
    const auto [code, output] = run("appstreamcli validate --no-net --pedantic --no-color '" + metainfoPath().string() + "'");
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("Validation was successful"), std::string::npos) << output;
    // Not even a pedantic note.
    EXPECT_EQ(output.find("P: "), std::string::npos) << output;
}

// A software centre shows the metadata for the menu entry it names: the
// same program, name and summary (English, and Indonesian as the window's
// title), and an English description.
TEST_P(DesktopEntry, MetadataDescribesTheEntry)
{
    const Entry& e = GetParam();
    QXmlStreamReader xml(QByteArray::fromStdString(readFile(metainfoPath())));
    std::map<std::string, std::string> found;
    std::string description;
    bool inDescription = false, inDeveloper = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("description"))
            inDescription = false;
        if (xml.isEndElement() && xml.name() == QLatin1String("developer"))
            inDeveloper = false;
        if (!xml.isStartElement())
            continue;
        const std::string element = xml.name().toString().toStdString();
        const std::string lang = xml.attributes().value(QStringLiteral("xml:lang")).toString().toStdString();
        const std::string type = xml.attributes().value(QStringLiteral("type")).toString().toStdString();
        if (element == "component")
            found["component type"] = type;
        else if (element == "description")
            inDescription = true;
        else if (element == "developer")
            inDeveloper = true;  // its name is the developer's, not the program's
        else if (inDescription && element == "p")
            description += xml.readElementText().toStdString() + "\n";
        else if (element == "launchable")
            found["launchable " + type] = xml.readElementText().toStdString();
        else if (inDeveloper)
            continue;
        else if (element == "id" || element == "name" || element == "summary" || element == "binary" ||
                 element == "project_license")
            found[element + (lang.empty() ? "" : "[" + lang + "]")] = xml.readElementText().toStdString();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    const std::map<std::string, std::string> expected = {
        {"component type", "desktop-application"},
        {"id", "org.example.operator_panels." + std::string(e.program)},
        {"launchable desktop-id", std::string(e.program) + ".desktop"},
        {"binary", e.program},
        {"name", e.name},
        {"summary", e.comment},
        {"summary[id]", e.caption},
        {"project_license", "MIT"},
    };
    EXPECT_EQ(found, expected);
    EXPECT_NE(description.find("The operator panel of a small project"), std::string::npos) << description;
    EXPECT_NE(description.find("Indonesian"), std::string::npos) << description;
}

INSTANTIATE_TEST_SUITE_P(Panels, DesktopEntry, ::testing::ValuesIn(entries),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace
}  // namespace panel
