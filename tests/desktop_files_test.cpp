// The menu entries and the icon theme's renderings of the program icon.
#include "parser.h"
#include "panel_icon.xpm"

#include <QImage>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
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

TEST(Icon, LargeRenderingIsTheDrawingInEightPixelBlocks)
{
    const QImage png(QString::fromStdString((iconDir / "256x256/apps/operator-panels.png").string()));
    ASSERT_FALSE(png.isNull());
    ASSERT_EQ(png.size(), QSize(256, 256));
    const QImage expected = drawing();
    const QImage actual = png.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(actual.pixel(x, y), expected.pixel(x / 8, y / 8)) << "pixel " << x << "," << y;
}

// The scalable rendering is read back by its own grammar: a header, one
// rectangle per line, a footer. Painting the rectangles gives the drawing.
TEST(Icon, ScalableRenderingPaintsTheDrawing)
{
    const QString svg = QString::fromStdString(readFile(iconDir / "scalable/apps/operator-panels.svg"));
    ASSERT_FALSE(svg.isEmpty());
    const QStringList lines = svg.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ(lines[1], QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                                       "viewBox=\"0 0 32 32\" shape-rendering=\"crispEdges\">"));
    EXPECT_EQ(lines.last(), QStringLiteral("</svg>"));
    const QRegularExpression rect(
        QStringLiteral("^<rect x=\"(\\d+)\" y=\"(\\d+)\" width=\"(\\d+)\" height=\"1\" fill=\"(#[0-9a-f]{6})\"/>$"));
    QImage painted(32, 32, QImage::Format_ARGB32);
    painted.fill(Qt::transparent);
    for (qsizetype i = 2; i + 1 < lines.size(); ++i) {
        const auto m = rect.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << "line " << i + 1 << ": " << lines[i].toStdString();
        const int x = m.captured(1).toInt(), y = m.captured(2).toInt(), w = m.captured(3).toInt();
        ASSERT_TRUE(x >= 0 && w > 0 && x + w <= 32 && y < 32) << lines[i].toStdString();
        for (int px = x; px < x + w; ++px) {
            ASSERT_EQ(qAlpha(painted.pixel(px, y)), 0) << "pixel " << px << "," << y << " painted twice";
            painted.setPixel(px, y, QColor(m.captured(4)).rgba());
        }
    }
    const QImage expected = drawing();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb e = expected.pixel(x, y);
            ASSERT_EQ(painted.pixel(x, y), qAlpha(e) == 0 ? 0u : e) << "pixel " << x << "," << y;
        }
}

// --- Menu entries ----------------------------------------------------------

struct Entry {
    const char* program;
    const char* name;
    const char* comment;  // the main window's title
};

const Entry entries[] = {
    {"lamp_panel", "Kendali Lampu", "Kendali Lampu melalui Port Paralel"},
    {"visitor_panel", "Penghitung Pengunjung", "Penghitung Pengunjung Ruangan melalui Port Serial"},
    {"appliance_panel", "Kendali Peralatan Listrik", "Kendali Peralatan Listrik Sederhana melalui Port Serial"},
    {"fan_panel", "Kendali Fan Sirkulasi", "Kendali Fan Sirkulasi melalui Port Paralel"},
};

void PrintTo(const Entry& e, std::ostream* os) { *os << e.program; }

class DesktopEntry : public ::testing::TestWithParam<Entry> {
protected:
    fs::path path() const { return sourceDir / "desktop" / (std::string(GetParam().program) + ".desktop"); }

    // The keys of the [Desktop Entry] group.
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
    const auto k = keys();
    const std::map<std::string, std::string> expected = {
        {"Type", "Application"},
        {"Name", e.name},
        {"Comment", e.comment},
        {"TryExec", e.program},
        {"Exec", e.program},
        {"Icon", "operator-panels"},
        {"Terminal", "false"},
        {"Categories", "Utility;"},
        // The programs' windows carry the program's file name as their class.
        {"StartupWMClass", e.program},
    };
    EXPECT_EQ(k, expected);
}

// The comment is the main window's title as the description gives it.
TEST_P(DesktopEntry, CommentIsTheWindowTitle)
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
    EXPECT_EQ(std::get<std::string>(caption->value), e.comment);
}

INSTANTIATE_TEST_SUITE_P(Panels, DesktopEntry, ::testing::ValuesIn(entries),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace
}  // namespace panel
