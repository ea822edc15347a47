// The Qt side of deep, wide and extreme descriptions: the window refuses
// windowed controls nested too deep before it makes a single widget, and
// shows, paints and destroys whatever it does take (huge coordinates, the
// lowest font height, a mebibyte of text, a picture too large to decode)
// without a crash; under the sanitizer build without undefined behaviour.
#include "qt_panel_support.h"

#include "core/failure.h"
#include "core/kinds/image.h"
#include "core/jpeg_picture.h"
#include "core/loader.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string_view>

#include <jpeglib.h>
#include <jerror.h>

namespace panel {
namespace {

using qt_test::formText;
using qt_test::PanelWindow;

std::string nested(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "TGroupBox G" + std::to_string(i) + " {\nLeft = 1\nTop = 1\nWidth = 200\nHeight = 150\n";
    s += "TButton Deepest {\nLeft = 2\nTop = 2\nWidth = 40\nHeight = 20\n}\n";
    for (int i = 0; i < depth; ++i)
        s += "}\n";
    return formText(s);
}

TEST(DeepWindow, SixtyFourLevelsAreShownPaintedAndDestroyed)
{
    // 63 group boxes and the button inside them: 64 windowed levels.
    auto w = std::make_unique<PanelWindow>(nested(maxWindowNesting - 1));
    const QImage image = w->grab();
    EXPECT_FALSE(image.isNull());
    w->focus("Deepest");
    EXPECT_EQ(w->focused(), "Deepest");
    w.reset();
}

TEST(DeepWindow, DeeperNestingIsRefusedBeforeAnyWidgetIsMade)
{
    for (int depth : {maxWindowNesting, 10000}) {
        const auto form = TApplication::instance()->buildFromText(nested(depth), "Uji.form", {});
        const int widgetsBefore = static_cast<int>(QApplication::allWidgets().size());
        try {
            FormWindow window(*form, nullptr);
            ADD_FAILURE() << "a window was made " << depth << " levels deep";
        } catch (const Failure& f) {
            EXPECT_EQ(f.kind(), "EOutOfResources");
            EXPECT_EQ(f.message(), "Out of system resources");
            // The first control too deep: the button, or the 65th box.
            EXPECT_EQ(f.place().line, 16 + 5 * 64);
        }
        EXPECT_EQ(static_cast<int>(QApplication::allWidgets().size()), widgetsBefore);
    }
}

TEST(ExtremeValues, TheLowestFontHeightIsDrawnAtThePlatformsLargestSize)
{
    Font f;
    f.height = INT_MIN;
    EXPECT_EQ(toQFont(f).pixelSize(), 4096);
    f.height = INT_MAX;
    EXPECT_EQ(toQFont(f).pixelSize(), 4096);
    QtTextMetrics metrics;
    Font largest;
    largest.height = -4096;
    f.height = INT_MIN;
    EXPECT_EQ(metrics.lineHeight(f), metrics.lineHeight(largest));
    EXPECT_GT(metrics.lineHeight(f), 4096);
}

struct Extreme {
    const char* title;
    std::string children;
    std::string rootFont;
};
std::ostream& operator<<(std::ostream& os, const Extreme& e) { return os << e.title; }

class ExtremeWindowTest : public ::testing::TestWithParam<Extreme> {};

TEST_P(ExtremeWindowTest, IsShownPaintedAndClosed)
{
    std::string text = formText(GetParam().children);
    if (!GetParam().rootFont.empty()) {
        const auto at = text.find("Font.Height = -11");
        text.replace(at, 17, "Font.Height = " + GetParam().rootFont);
    }
    auto w = std::make_unique<PanelWindow>(text);
    // The window as shown (its client area may be as large as a widget gets).
    EXPECT_FALSE(w->window().grab().isNull());
    w->window().updateScrollBars();
    w->key(Qt::Key_Tab);
    QApplication::processEvents();
    w.reset();
}

const std::string mib(std::size_t{1} << 20, 'x');

INSTANTIATE_TEST_SUITE_P(
    Table, ExtremeWindowTest,
    ::testing::Values(
        Extreme{"ButtonAtTheEndsOfAnInteger",
                "TButton B {\nLeft = 2147483647\nTop = -2147483648\nWidth = 2147483647\nHeight = 2147483647\n}\n"
                "TButton C {\nLeft = 8\nTop = 8\n}\n",
                ""},
        Extreme{"GroupBoxAtTheEndsOfAnInteger",
                "TGroupBox G {\nLeft = -2147483648\nTop = 2147483647\nWidth = 2147483647\nHeight = -2147483648\n"
                "TLabel L {\nLeft = 2147483647\nCaption = \"a\"\n}\n"
                "TShape S {\nLeft = 0\nTop = 0\nWidth = 2147483647\nHeight = 2147483647\nPen.Width = 2147483647\n}\n"
                "TEdit E {\nLeft = -2147483648\nWidth = 2147483647\n}\n}\n",
                ""},
        Extreme{"LowestFontHeightOnTheRoot", "TButton B {\nLeft = 8\nTop = 8\nCaption = \"Keluar\"\n}\n"
                                             "TLabel L {\nLeft = 8\nTop = 40\nCaption = \"Status\"\n}\n",
                "-2147483648"},
        Extreme{"LowestFontHeightOnAControl",
                "TLabel L {\nLeft = 8\nTop = 40\nParentFont = False\nFont.Height = -2147483648\nCaption = \"S\"\n}\n"
                "TEdit E {\nLeft = 8\nTop = 8\nParentFont = False\nFont.Height = -2147483648\nText = \"1\"\n}\n",
                ""},
        Extreme{"MebibyteCaptions",
                "TLabel L {\nLeft = 8\nTop = 8\nCaption = \"" + mib + "\"\n}\n"
                "TButton B {\nLeft = 8\nTop = 40\nCaption = \"" + mib + "\"\n}\n"
                "TGroupBox G {\nLeft = 8\nTop = 80\nCaption = \"" + mib + "\"\n}\n",
                ""}),
    [](const auto& info) { return std::string(info.param.title); });

// --- Lines wider than Qt adds up ----------------------------------------------------

// The width of n times one character as Qt measures each piece, in its own
// 1/64 pixels: n advances and n - 1 kernings of the pair, rounded once.
std::int64_t repeatedWidth(const Font& font, QChar c, std::int64_t n)
{
    const QFontMetricsF m(toQFont(font));
    const std::int64_t one = std::llround(m.horizontalAdvance(QString(c)) * 64);
    const std::int64_t pair = std::llround(m.horizontalAdvance(QString(2, c)) * 64);
    return (n * one + (n - 1) * (pair - 2 * one) + 32) >> 6;
}

Font fontOfHeight(int height)
{
    Font f;
    f.height = height;
    return f;
}

// Qt adds a line's advances in 26.6 fixed point within an int: beyond 2^25
// pixels its sum wraps round (these lines measured 0). The runtime's
// measure gets their true width, and a label takes it.
TEST(LongLines, AreMeasuredBeyondWhatQtAddsUp)
{
    const struct {
        int fontHeight;
        std::size_t characters;
    } cases[] = {{-11, std::size_t{4} << 20}, {-4096, 9000}};
    for (const auto& c : cases) {
        const Font font = fontOfHeight(c.fontHeight);
        const std::string line(c.characters, 'W');
        const std::int64_t width = QtTextMetrics().textWidth(font, line);
        EXPECT_EQ(width, repeatedWidth(font, u'W', static_cast<std::int64_t>(c.characters))) << c.fontHeight;
        EXPECT_GT(width, std::int64_t{1} << 25) << c.fontHeight;

        const auto form = TApplication::instance()->buildFromText(
            formText("TLabel L {\nLeft = 8\nTop = 8\nParentFont = False\nFont.Height = " + std::to_string(c.fontHeight) +
                     "\nCaption = \"" + line + "\"\n}\n"),
            "Uji.form", {});
        EXPECT_EQ(dynamic_cast<const Control&>(*form->findComponent("L")).width(), width) << c.fontHeight;
    }
}

// A line long enough to be measured in runs but short enough for Qt's own
// sum: both agree to the pixel, kerning pairs, a ligature, combining marks
// and characters beyond the first plane across the cuts included.
TEST(LongLines, InRunsMeasureAsInOnePiece)
{
    std::string line;
    while (line.size() < 1500)
        line += "AVAT To fi Wa y. e\xCC\x81\xCC\xA3 \xF0\x9D\x90\x80 LT\"Yo ";
    for (int height : {-4096, -1000}) {
        const Font font = fontOfHeight(height);
        const QString text = QString::fromStdString(line);
        ASSERT_LT(QFontMetricsF(toQFont(font)).horizontalAdvance(text), 1 << 25);
        EXPECT_EQ(QtTextMetrics().textWidth(font, line), QFontMetrics(toQFont(font)).horizontalAdvance(text)) << height;
    }
}

// A label whose caption measures wider than an int holds fails at its
// node, with the size it measured: 600,000 characters at 4096 pixels.
TEST(LongLines, WiderThanAnIntHoldsFailsAtTheLabel)
{
    const Font font = fontOfHeight(-4096);
    const std::string text = formText("TLabel L {\nLeft = 8\nTop = 8\nParentFont = False\nFont.Height = -4096\n"
                                      "Caption = \"" + std::string(600000, 'W') + "\"\n}\n");
    try {
        TApplication::instance()->buildFromText(text, "Uji.form", {});
        ADD_FAILURE() << "loaded";
    } catch (const Failure& f) {
        EXPECT_EQ(f.kind(), "EOutOfResources");
        EXPECT_EQ(f.message(), "The text is too large to measure (" + std::to_string(repeatedWidth(font, u'W', 600000)) +
                                   " x " + std::to_string(QtTextMetrics().lineHeight(font)) + " pixels)");
        EXPECT_EQ(f.place().line, 1 + std::count(text.begin(), text.begin() + static_cast<long>(text.find("TLabel")), '\n'));
    }
}

TEST(ExtremeValues, APictureTooLargeToDecodeIsReportedOnceWhenPainted)
{
    // A header claiming 65500 x 65500 pixels with no data after it: read at
    // load, refused when first painted, reported to the window's failure
    // hook once, and drawn as nothing from then on.
    Bytes j = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    j.insert(j.end(), 64, 1);
    const Bytes rest = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0xFF, 0xDC, 0xFF, 0xDC, 0x03, 0x01, 0x11, 0x00, 0x02,
                        0x11, 0x00, 0x03, 0x11, 0x00, 0xFF, 0xC4, 0x00, 0x26, 0x00, 1,    0,    0,    0,
                        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x00, 0x10,
                        1,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                        0,    0,    0x00, 0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00,
                        0x00, 0x3F, 0x00};
    j.insert(j.end(), rest.begin(), rest.end());
    std::string hex;
    char buf[4];
    for (std::uint8_t b : j) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        hex += buf;
    }
    const std::size_t n = j.size();
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(n & 0xFF));
    std::string length = buf;
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(n >> 8 & 0xFF));
    length += std::string(" ") + buf + " 00 00";
    PanelWindow w(formText("TImage I {\nLeft = 8\nTop = 8\nWidth = 50\nHeight = 80\nPicture.Data = bytes { 0A "
                           "\"TJPEGImage\" " +
                           length + " " + hex + "}\n}\n"),
                  false);
    std::vector<std::string> reports;
    w.window().onFailure = [&](const Failure& f) { reports.push_back(f.kind() + ": " + f.message()); };
    w.show();
    w.grab();
    w.grab();
    QApplication::processEvents();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "EJPEG: JPEG error #" + std::to_string(JERR_IMAGE_TOO_BIG));
    EXPECT_EQ(w.get<Image>("I").picture()->width(), 0);
}

// Every widget made posts events to the loop, its polish request among them:
// a window of 10,000 buttons posts tens of thousands. The loop is Qt's own,
// which wakes once for all that are pending; the GLib loop Qt takes by
// default would make a system call for each.
TEST(WideWindow, RunsOnQtsOwnLoop)
{
    const QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    ASSERT_NE(loop, nullptr);
    const std::string_view kind = loop->metaObject()->className();
    EXPECT_EQ(kind.find("Glib"), std::string_view::npos) << kind;
}

}  // namespace
}  // namespace panel
