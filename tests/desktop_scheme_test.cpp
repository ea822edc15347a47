// System colours follow the desktop's colour scheme: where the desktop
// gives one (here: the application's palette set as a platform theme would
// set it), each system colour is the colour of the palette role of the same
// meaning, read when drawn; where it gives none (Qt's built-in palette, as
// on the offscreen platform), every system colour keeps its classic value.
#include "qt_panel_support.h"

#include <QPalette>
#include <QScrollBar>
#include <QScrollArea>

#include <set>

namespace panel::qt_test {
namespace {

using namespace colors;

// A dark scheme, as a desktop would give it: every role of its own colour.
QPalette darkScheme()
{
    QPalette p;
    const std::pair<QPalette::ColorRole, QRgb> roles[] = {
        {QPalette::Window, 0x2d3033},     {QPalette::WindowText, 0xe6e6e6}, {QPalette::Base, 0x1b1c1e},
        {QPalette::Text, 0xf0f0f0},       {QPalette::Button, 0x3a3d41},     {QPalette::ButtonText, 0xe6e6e5},
        {QPalette::Light, 0x62666b},      {QPalette::Midlight, 0x4c5055},   {QPalette::Dark, 0x202224},
        {QPalette::Mid, 0x2c2e31},        {QPalette::Shadow, 0x0a0a0a},     {QPalette::Highlight, 0x2a6cc4},
        {QPalette::HighlightedText, 0xfffffe}, {QPalette::ToolTipBase, 0x3a3d42}, {QPalette::ToolTipText, 0xe6e6e4},
    };
    for (const auto& [role, rgb] : roles) {
        p.setColor(QPalette::All, role, QColor::fromRgb(rgb));
    }
    p.setColor(QPalette::Disabled, QPalette::Text, QColor::fromRgb(0x7d8086));
    return p;
}

// Qt's built-in palette, as the offscreen platform gives it: what the
// application has when no desktop scheme is set.
const QPalette& builtIn()
{
    static const QPalette original = QApplication::palette();
    return original;
}

// The scheme is the application's for the test's span only.
class UnderDarkScheme : public ::testing::Test {
protected:
    void SetUp() override
    {
        builtIn();
        QApplication::setPalette(darkScheme());
    }
    void TearDown() override { QApplication::setPalette(builtIn()); }
};

struct RoleCase {
    Color color;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    const char* name;
};
std::ostream& operator<<(std::ostream& os, const RoleCase& c) { return os << c.name; }

// What each system colour the kinds draw with means on a desktop.
const RoleCase roleCases[] = {
    {clBtnFace, QPalette::Active, QPalette::Button, "clBtnFace_is_the_3D_face"},
    {clBtnHighlight, QPalette::Active, QPalette::Light, "clBtnHighlight_is_the_3D_highlight"},
    {clBtnShadow, QPalette::Active, QPalette::Dark, "clBtnShadow_is_the_3D_shadow"},
    {cl3DDkShadow, QPalette::Active, QPalette::Shadow, "cl3DDkShadow_is_the_dark_shadow"},
    {cl3DLight, QPalette::Active, QPalette::Midlight, "cl3DLight_is_the_3D_light"},
    {clWindow, QPalette::Active, QPalette::Base, "clWindow_is_the_text_box_background"},
    {clWindowText, QPalette::Active, QPalette::Text, "clWindowText_is_the_text"},
    {clBtnText, QPalette::Active, QPalette::ButtonText, "clBtnText_is_the_button_text"},
    {clGrayText, QPalette::Disabled, QPalette::Text, "clGrayText_is_the_disabled_text"},
    {clWindowFrame, QPalette::Active, QPalette::WindowText, "clWindowFrame_stands_out_from_the_window"},
    {systemColor(13), QPalette::Active, QPalette::Highlight, "clHighlight"},
    {systemColor(14), QPalette::Active, QPalette::HighlightedText, "clHighlightText"},
    {systemColor(23), QPalette::Active, QPalette::ToolTipText, "clInfoText"},
    {systemColor(24), QPalette::Active, QPalette::ToolTipBase, "clInfoBk"},
};

class SystemColourRole : public UnderDarkScheme, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(SystemColourRole, IsTheDesktopsColourOfTheSameMeaning)
{
    const RoleCase& c = GetParam();
    EXPECT_EQ(toQColor(c.color).name(), darkScheme().color(c.group, c.role).name());
}

INSTANTIATE_TEST_SUITE_P(Table, SystemColourRole, ::testing::ValuesIn(roleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnderDarkScheme, ColoursWithoutARoleOfTheSameMeaningStayClassicAndFixedColoursStayFixed)
{
    // The desktop background, the caption of an inactive window, the
    // window borders: the scheme has no role for them.
    for (int index : {1, 3, 10, 11, 12, 19}) {
        const Rgb classic = resolveColor(systemColor(index));
        EXPECT_EQ(toQColor(systemColor(index)), QColor(classic.r, classic.g, classic.b)) << "index " << index;
    }
    EXPECT_EQ(toQColor(clGray), QColor(128, 128, 128));
    EXPECT_EQ(toQColor(rgb(1, 2, 3)), QColor(1, 2, 3));
}

TEST(NoDesktopScheme, EverySystemColourIsClassic)
{
    // The offscreen platform has no platform theme: Qt's built-in palette.
    ASSERT_FALSE(desktopScheme().has_value());
    for (int index = 0; index <= 24; ++index) {
        const Rgb classic = resolveColor(systemColor(index));
        EXPECT_EQ(toQColor(systemColor(index)), QColor(classic.r, classic.g, classic.b)) << "index " << index;
    }
    EXPECT_EQ(toQColor(clBtnFace), QColor(192, 192, 192));
}

TEST(DesktopSchemeChange, RepaintsARunningPanelInTheNewColours)
{
    builtIn();
    PanelWindow w(readSource("fan_panel/fan_panel.form"));
    // What the window's surface shows: a group box's face beside its
    // caption, two buttons' faces, the engraved frame's two rows.
    auto shown = [&] {
        const QImage box = w.onScreen("GroupBox1");
        return std::vector<std::string>{pixel(box, 200, 40), pixel(w.onScreen("Btn1_keluar"), 3, 3),
                                        pixel(w.onScreen("Btn_keluar"), 3, 3), pixel(box, 200, 5), pixel(box, 200, 6)};
    };
    const std::vector<std::string> classic = {"192,192,192", "192,192,192", "192,192,192", "128,128,128",
                                              "255,255,255"};
    // The scheme's 3-D face, shadow (dark) and highlight (light).
    const std::vector<std::string> dark = {"58,61,65", "58,61,65", "58,61,65", "32,34,36", "98,102,107"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == classic; }, 5000)) << ::testing::PrintToString(shown());

    QApplication::setPalette(darkScheme());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == dark; }, 5000))
        << "not drawn anew in the scheme: " << ::testing::PrintToString(shown());

    QApplication::setPalette(builtIn());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == classic; }, 5000))
        << "not classic again once the scheme is gone: " << ::testing::PrintToString(shown());
}

TEST(DisabledCaption, TakesTheSchemesDisabledTextColourOrTheClassicEtching)
{
    // The appliance panel's disabled "Aktifkan": under a scheme whose
    // disabled text has a colour of its own (as a high-contrast one has),
    // the caption's ink is that colour alone; without a scheme, the classic
    // shadow grey over its white etching.
    builtIn();
    PanelWindow w(readSource("appliance_panel/appliance_panel.form"));
    auto inks = [&] {
        const QImage face = w.onScreen("BtnLmp_aktif").convertToFormat(QImage::Format_RGB32);
        const QRgb faceColour = face.pixel(3, 3) & 0xFFFFFFu;
        std::set<QRgb> found;
        for (int y = 4; y < face.height() - 4; ++y)
            for (int x = 4; x < face.width() - 4; ++x)
                if ((face.pixel(x, y) & 0xFFFFFFu) != faceColour)
                    found.insert(face.pixel(x, y) & 0xFFFFFFu);
        return found;
    };
    ASSERT_FALSE(w.form().findComponent("BtnLmp_aktif")->asControl()->enabled());
    EXPECT_EQ(inks(), (std::set<QRgb>{0x808080, 0xFFFFFF}));

    QPalette highContrast = darkScheme();
    highContrast.setColor(QPalette::All, QPalette::Button, Qt::black);
    highContrast.setColor(QPalette::All, QPalette::ButtonText, Qt::white);
    highContrast.setColor(QPalette::Disabled, QPalette::Text, QColor::fromRgb(0x00ff00));
    QApplication::setPalette(highContrast);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inks() == std::set<QRgb>{0x00ff00}; }, 5000))
        << "not in the scheme's disabled-text colour: " << ::testing::PrintToString(inks());
    QApplication::setPalette(builtIn());
}

// Qt's own scroll bars are drawn in the panel's colours, not in Qt's lighter
// grey: the same face as every control, with the same edges.
TEST(ScrollBars, TakeThePanelsFace)
{
    PanelWindow w(formText("  TButton Far {\n    Left = 400\n    Top = 300\n    Width = 75\n    Height = 25\n"
                           "    Caption = \"Jauh\"\n    TabOrder = 0\n  }\n"));
    QApplication::processEvents();
    QScrollBar* bar = w.window().scrollArea()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFFu);
    const std::set<QRgb> classic = {0xC0C0C0, 0xFFFFFF, 0x808080, 0x000000, 0xDFDFDF};
    for (QRgb c : colours)
        EXPECT_TRUE(classic.contains(c)) << "a scroll bar pixel of " << QColor::fromRgb(c).name().toStdString()
                                         << ", no colour of the classic face, edges or arrows";
    EXPECT_TRUE(colours.contains(0xC0C0C0)) << "the face";
}

}  // namespace
}  // namespace panel::qt_test
