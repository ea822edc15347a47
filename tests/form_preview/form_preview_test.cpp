// The form_preview tool, run as a person runs it: the panels' descriptions
// against reviewed golden JSON, broken descriptions against their exact
// error lines, and the PNG of a panel at the pixels the kinds' rules fix.
//
// `form_preview_test --update` rewrites the goldens of the panels whose
// description exists, from the tool as it is built now. Do it only on
// purpose, and review the new goldens against the panels' tables before
// committing them.
#include "core/colors.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool updateGoldens = false;

// Both folders come from the build as macros. They have to expand to string literals, since
// QStringLiteral builds its data at compile time.
const QString sourceDir = QStringLiteral(PANELS_SOURCE_DIR);
const QString goldenDir = QStringLiteral(FORM_PREVIEW_GOLDEN_DIR);

// The result of one run of the tool. The defaults describe a run that did not start: exit code -1,
// which matches none of the codes 0, 1 and 2 the tests expect, and crashed false. So crashed alone
// does not prove that the tool ran.
struct ToolRun {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

// Runs the tool to its end and collects both output streams. Relative file names in args are
// resolved against workDir, and the tool repeats them as given in its error lines. That is why the
// tests that compare messages pass short names and a folder. An empty workDir leaves the tool in
// the test's own folder.
ToolRun runTool(const QStringList& args, const QString& workDir = {},
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(FORM_PREVIEW_PATH), args);
    ToolRun r;
    // The -1 here and below means no time limit, as a large picture may take long to draw. When
    // the start fails, the reason goes into err, so the usual `<< r.err` of a failed check shows
    // it.
    if (!p.waitForStarted(-1)) {
        r.err = "the tool did not start: " + p.errorString().toUtf8();
        return r;
    }
    // QProcess goes on reading both pipes while it waits, so a long JSON document cannot block the
    // tool on a full pipe. The two streams stay apart and are read out below.
    p.waitForFinished(-1);
    // After a crash the exit code means nothing, so the kind of end is kept beside it.
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// A file that cannot be opened and an empty file both give an empty array. Callers for whom that
// matters check isEmpty() before they use the result.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the file or replaces its contents, but makes no folders. The file object is destroyed on
// return, which flushes and closes it, so a tool started afterwards reads the whole text. A C
// string passed as data is taken up to its terminating null.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// One JSON value as compact text for a difference line. A QJsonDocument holds only an array or an
// object at its top, so the value is wrapped in an array and the two brackets are cut off again:
// 480 becomes "[480]" and then "480".
QString show(const QJsonValue& v)
{
    // Has to come before the wrapping: an undefined value put into an array turns into null, and a
    // key that is absent would then read the same as one that holds null.
    if (v.isUndefined())
        return QStringLiteral("(missing)");
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// Where two JSON values differ, one line per difference, by path.
void diffJson(const QJsonValue& want, const QJsonValue& got, const QString& path, QStringList& out)
{
    // Values of different types, and plain values that are not equal, end here with one line. A
    // key that only one side has arrives as undefined on the other, so it counts as a difference
    // of type and is shown as "(missing)". Below this test both sides are objects, both are
    // arrays, or they are equal.
    if (want.type() != got.type() || (!want.isObject() && !want.isArray() && want != got)) {
        out << path + QStringLiteral(": golden ") + show(want) + QStringLiteral(", now ") + show(got);
        return;
    }
    if (want.isObject()) {
        const QJsonObject a = want.toObject(), b = got.toObject();
        // The union of both key sets, the golden's first. With golden keys a, b and new keys b, c
        // the walk visits a, b, c, so both a removed key and an added one are reported.
        QStringList keys = a.keys();
        for (const QString& k : b.keys())
            if (!keys.contains(k))
                keys << k;
        for (const QString& k : keys)
            diffJson(a.value(k), b.value(k), path + "." + k, out);
    } else if (want.isArray()) {
        // A difference in length gets one line of its own, and then only the entries both arrays
        // have are compared, by index. A component inserted in the middle therefore shifts what
        // follows it and yields a line for each shifted value that differs.
        const QJsonArray a = want.toArray(), b = got.toArray();
        if (a.size() != b.size())
            out << path + QStringLiteral(": golden has %1 entries, now %2").arg(a.size()).arg(b.size());
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
            // Components are easier to find by name than by index.
            QString at = QStringLiteral("[%1]").arg(i);
            // The name is taken from the golden side, so a path reads like "$.components[3
            // Btn1_masuk].left" even when the new document has another component at that index.
            if (a[i].isObject() && a[i].toObject().contains(QStringLiteral("name")))
                at = QStringLiteral("[%1 %2]").arg(i).arg(a[i].toObject().value(QStringLiteral("name")).toString());
            diffJson(a[i], b[i], path + at, out);
        }
    }
}

// ---------------------------------------------------------------------------
// The four panels, at the designers' density and at a larger one.

struct PanelCase {
    // Serves as folder name, as the description's file name and as the start of the golden's file
    // name, so a new panel has to follow the same naming.
    const char* panel;
    int dpi;
};

// GoogleTest prints a parameter through this operator when a test fails, as in "fan_panel@96". It
// is found because it stands in the same namespace as the type.
std::ostream& operator<<(std::ostream& os, const PanelCase& c) { return os << c.panel << "@" << c.dpi; }

class PanelGolden : public ::testing::TestWithParam<PanelCase> {};

// Runs the tool on one panel at one density and compares the parsed JSON with the stored golden.
// Because the parsed values are compared, spacing and key order in the golden file do not matter;
// the order of array entries does.
TEST_P(PanelGolden, MatchesTheReviewedGolden)
{
    const PanelCase c = GetParam();
    // One arg() call replaces both %1 markers, so fan_panel gives "/fan_panel/fan_panel.form". In
    // the next line the two calls fill %1 and %2 in turn, giving "/fan_panel_120.json".
    const QString form = sourceDir + QStringLiteral("/%1/%1.form").arg(QLatin1String(c.panel));
    const QString golden = goldenDir + QStringLiteral("/%1_%2.json").arg(QLatin1String(c.panel)).arg(c.dpi);
    if (!QFileInfo::exists(form))
        GTEST_SKIP() << form.toStdString() << " does not exist yet; once it does, write its goldens with "
                     << "form_preview_test --update and review them";

    const ToolRun r = runTool({QStringLiteral("--dpi"), QString::number(c.dpi), form});
    ASSERT_FALSE(r.crashed);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Even a successful run has to keep standard error empty, so a stray warning from Qt or from
    // the tool fails the test here.
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    QJsonParseError error{};
    const QJsonDocument now = QJsonDocument::fromJson(r.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();

    // Reached only when the tool ended with code 0, wrote nothing to standard error and printed
    // valid JSON, so a failing tool cannot replace a good golden. The raw bytes are stored as the
    // tool printed them.
    if (updateGoldens) {
        ASSERT_TRUE(writeFile(golden, r.out)) << golden.toStdString();
        GTEST_SKIP() << "wrote " << golden.toStdString() << "; review it before committing";
    }
    const QByteArray stored = readFile(golden);
    // Reported before parsing, so that an absent golden is named as such and does not show up as a
    // JSON syntax error.
    ASSERT_FALSE(stored.isEmpty()) << "no golden " << golden.toStdString()
                                   << "; write it with form_preview_test --update and review it";
    const QJsonDocument want = QJsonDocument::fromJson(stored, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << golden.toStdString();
    // Gathers the differences first and shows them in one failure, so a change that moves many
    // controls can be judged as a whole.
    QStringList differences;
    diffJson(want.object(), now.object(), QStringLiteral("$"), differences);
    EXPECT_TRUE(differences.isEmpty()) << "differs from " << golden.toStdString() << ":\n"
                                       << differences.join('\n').toStdString();
}

// The picture of each panel is not part of these cases; they hold the JSON only. A panel added
// here needs one entry and one golden per density.
INSTANTIATE_TEST_SUITE_P(Panels, PanelGolden,
                         ::testing::Values(PanelCase{"fan_panel", 96}, PanelCase{"fan_panel", 120},
                                           PanelCase{"appliance_panel", 96}, PanelCase{"appliance_panel", 120},
                                           PanelCase{"visitor_panel", 96}, PanelCase{"visitor_panel", 120},
                                           PanelCase{"lamp_panel", 96}, PanelCase{"lamp_panel", 120}),
                         [](const auto& info) {
                             // A test name may hold only letters, digits and underscores, so the
                             // "@" of the printed form cannot be used. The result is a name such
                             // as "fan_panel_96", which can be given to --gtest_filter.
                             return std::string(info.param.panel) + "_" + std::to_string(info.param.dpi);
                         });

// ---------------------------------------------------------------------------
// What the fan panel's own rules fix, whatever a golden holds: the stored
// places at 96 pixels per inch, the scaling by 16/13 at 120, the focus.

QJsonObject previewOf(const QString& form, int dpi)
{
    // The ASSERT macros return from a function without a value, so a helper that returns one uses
    // EXPECT. After a failed run the output does not parse, the object is empty, and the caller's
    // checks fail as well without crashing.
    const ToolRun r = runTool({QStringLiteral("--dpi"), QString::number(dpi), form});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

// Searches the flat list of components; a nested control is listed there too and names its parent
// in a key of its own. The comparison is case-sensitive and the first match wins.
QJsonObject componentNamed(const QJsonObject& doc, const QString& name)
{
    for (const QJsonValue& v : doc.value(QStringLiteral("components")).toArray())
        if (v.toObject().value(QStringLiteral("name")).toString() == name)
            return v.toObject();
    // An unknown name fails the test at once. The empty object returned lets the caller go on,
    // since each lookup in it gives an undefined value.
    ADD_FAILURE() << "no component " << name.toStdString();
    return {};
}

// The four numbers in the order left, top, width, height. A key that is absent becomes null inside
// the array, so here it cannot be told from a key that holds null.
QJsonArray bounds(const QJsonObject& c)
{
    return {c.value(QStringLiteral("left")), c.value(QStringLiteral("top")), c.value(QStringLiteral("width")),
            c.value(QStringLiteral("height"))};
}

// At 120 the edges are scaled and the size is what lies between them. Btn1_masuk at 336, 16 with
// 75 x 25 has its edges at 336, 411 and 16, 41; times 16/13 and rounded these are 414, 506 and 20,
// 50, which gives 92 x 30. Scaling the height by itself would give 31.
TEST(FanPanelPreview, StandsAsStoredAt96AndScalesBy16Over13At120)
{
    const QString form = sourceDir + QStringLiteral("/fan_panel/fan_panel.form");
    const QJsonObject at96 = previewOf(form, 96);
    const QJsonObject at120 = previewOf(form, 120);

    // The extra parentheses keep the preprocessor from splitting the macro's argument at the
    // commas inside the braces.
    EXPECT_EQ(bounds(componentNamed(at96, QStringLiteral("Btn1_masuk"))), (QJsonArray{336, 16, 75, 25}));
    EXPECT_EQ(bounds(componentNamed(at96, QStringLiteral("GroupBox2"))), (QJsonArray{16, 128, 425, 115}));
    // The range reaches as far as the controls do: 441 is the right edge of GroupBox2, 16 + 425.
    // The width at 120 dpi in the picture test further down follows from this number.
    EXPECT_EQ(at96.value(QStringLiteral("scroll_range")).toArray(), (QJsonArray{441, 273}));

    // The button of the scaling example, the own font rescaled through points,
    // the window's outer size kept.
    EXPECT_EQ(bounds(componentNamed(at120, QStringLiteral("Btn1_masuk"))), (QJsonArray{414, 20, 92, 30}));
    EXPECT_EQ(componentNamed(at120, QStringLiteral("Label1_status")).value(QStringLiteral("font")).toObject().value(QStringLiteral("height")),
              QJsonValue(-28));
    const QJsonObject window = at120.value(QStringLiteral("window")).toObject();
    EXPECT_EQ(window.value(QStringLiteral("font")).toObject().value(QStringLiteral("height")), QJsonValue(-14));
    EXPECT_EQ(window.value(QStringLiteral("pixels_per_inch")), QJsonValue(120));
    // The stored outer size is not multiplied by 16/13 although the controls are, so at 120 the
    // controls reach beyond the window.
    EXPECT_EQ(window.value(QStringLiteral("width")), QJsonValue(480));
    EXPECT_EQ(window.value(QStringLiteral("height")), QJsonValue(320));

    // A group box stands in the sequence directly before the controls it holds, yet the first
    // focus goes to Btn1_masuk, the first entry that can take it. The loop expects the same order
    // at both densities, since scaling must not touch it.
    const QJsonArray sequence{"GroupBox1", "Btn1_masuk", "Btn1_keluar", "Btn1_diam", "GroupBox2",
                              "Btn2_masuk", "Btn2_keluar", "Btn2_diam", "Btn_keluar"};
    for (const QJsonObject& doc : {at96, at120}) {
        EXPECT_EQ(doc.value(QStringLiteral("tab_sequence")).toArray(), sequence);
        EXPECT_EQ(doc.value(QStringLiteral("first_focus")), QJsonValue(QStringLiteral("Btn1_masuk")));
    }
}

// ---------------------------------------------------------------------------
// The shape of the document, on a description that holds each family.

const char* const everyFamily = R"(TForm1 Form1 {
    Caption = "Semua"
    Color = clBtnFace
    Font.Height = -11
    PixelsPerInch = 96
    TextHeight = 13
    TEdit Edit1 {
        Left = 8
        Top = 8
        Text = "isi"
        Enabled = False
        TabOrder = 1
    }
    TGroupBox GroupBox1 {
        Left = 8
        Top = 40
        Caption = "Kotak"
        Font.Color = 12345
        Font.Charset = 3
        ParentFont = False
        TabOrder = 0
        TShape Shape1 {
            Left = 8
            Top = 16
        }
        TButton Button1 {
            Left = 80
            Top = 16
            Caption = "Tombol"
        }
    }
    TLabel Label1 {
        Left = 8
        Top = 160
        Caption = "Tebal"
        Font.Style = [fsItalic, fsBold]
        Font.Color = clGray
    }
    TTimer Timer1 {
        Interval = 250
        Left = 300
        Top = 10
    }
    TComPort ComPort1 {
        Port = "COM3"
        BaudRate = br19200
        Events = [evRxChar, evBreak]
    }
}
)";

// One description with a control of each sort is shown at the density it was stored for, so stored
// positions come back unchanged and any other number or name in the checks is a default of the
// kind.
TEST(PreviewDocument, ListsEveryComponentWithWhatItsKindHas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("every.form")), everyFamily));
    const QJsonObject doc = previewOf(dir.filePath(QStringLiteral("every.form")), 96);

    QStringList names;
    for (const QJsonValue& v : doc.value(QStringLiteral("components")).toArray())
        names << v.toObject().value(QStringLiteral("name")).toString();
    // The list follows the description from top to bottom, with a container before its children.
    // TabOrder has no say in it: GroupBox1 has 0 and Edit1 has 1, yet Edit1 comes first.
    EXPECT_EQ(names, (QStringList{"Edit1", "GroupBox1", "Shape1", "Button1", "Label1", "Timer1", "ComPort1"}));

    const QJsonObject edit = componentNamed(doc, QStringLiteral("Edit1"));
    EXPECT_EQ(edit.value(QStringLiteral("text")), QJsonValue(QStringLiteral("isi")));
    // A kind lists only the properties it has, so an edit box has the key "text" and no key
    // "caption". Absent and null are kept apart in these checks.
    EXPECT_FALSE(edit.contains(QStringLiteral("caption")));
    EXPECT_EQ(edit.value(QStringLiteral("enabled")), QJsonValue(false));
    EXPECT_EQ(edit.value(QStringLiteral("tab_order")), QJsonValue(1));
    // Not stored in the description, so this is the default of an edit box. It stays true although
    // Edit1 is disabled: the two properties are independent.
    EXPECT_EQ(edit.value(QStringLiteral("tab_stop")), QJsonValue(true));

    // A colour and a character set without a name are numbers.
    const QJsonObject box = componentNamed(doc, QStringLiteral("GroupBox1"));
    EXPECT_EQ(box.value(QStringLiteral("parent")), QJsonValue(QStringLiteral("Form1")));
    EXPECT_EQ(box.value(QStringLiteral("tab_stop")), QJsonValue(false));
    EXPECT_EQ(box.value(QStringLiteral("parent_font")), QJsonValue(false));
    EXPECT_EQ(box.value(QStringLiteral("font")).toObject().value(QStringLiteral("color")), QJsonValue(12345));
    EXPECT_EQ(box.value(QStringLiteral("font")).toObject().value(QStringLiteral("charset")), QJsonValue(3));

    // A drawn control without a font: no font, no tab order.
    const QJsonObject shape = componentNamed(doc, QStringLiteral("Shape1"));
    EXPECT_EQ(shape.value(QStringLiteral("parent")), QJsonValue(QStringLiteral("GroupBox1")));
    // The shape's size in the check after this loop is not stored either: 65 x 65 is what the kind
    // gives a shape without Width and Height.
    for (const char* key : {"font", "parent_font", "tab_order", "tab_stop", "caption", "text"})
        EXPECT_FALSE(shape.contains(QLatin1String(key))) << key;
    EXPECT_EQ(bounds(shape), (QJsonArray{8, 16, 65, 65}));

    // The button inherits the group box's own font.
    const QJsonObject button = componentNamed(doc, QStringLiteral("Button1"));
    EXPECT_EQ(button.value(QStringLiteral("parent_font")), QJsonValue(true));
    EXPECT_EQ(button.value(QStringLiteral("font")).toObject().value(QStringLiteral("color")), QJsonValue(12345));

    const QJsonObject label = componentNamed(doc, QStringLiteral("Label1"));
    const QJsonObject labelFont = label.value(QStringLiteral("font")).toObject();
    // The description stores the set as [fsItalic, fsBold]; the document gives it in the order of
    // the type, so how an author orders a set does not change the JSON.
    EXPECT_EQ(labelFont.value(QStringLiteral("style")).toArray(), (QJsonArray{"fsBold", "fsItalic"}));
    EXPECT_EQ(labelFont.value(QStringLiteral("color")), QJsonValue(QStringLiteral("clGray")));
    EXPECT_EQ(labelFont.value(QStringLiteral("charset")), QJsonValue(QStringLiteral("DEFAULT_CHARSET")));
    EXPECT_FALSE(label.contains(QStringLiteral("tab_order")));

    // Non-visual: no parent, the designer's place, settings by path.
    const QJsonObject timer = componentNamed(doc, QStringLiteral("Timer1"));
    // isNull() is false for an absent key, so this asks for a key "parent" that is there and holds
    // null.
    EXPECT_TRUE(timer.value(QStringLiteral("parent")).isNull());
    // A default-constructed QJsonValue is null: a timer has a place from the designer but no width
    // or height.
    EXPECT_EQ(bounds(timer), (QJsonArray{300, 10, QJsonValue(), QJsonValue()}));
    const QJsonObject timerSettings = timer.value(QStringLiteral("settings")).toObject();
    EXPECT_EQ(timerSettings.value(QStringLiteral("Interval")), QJsonValue(250));
    // Within the settings a Boolean is written by its name as a string, unlike "enabled" of a
    // control, which is a JSON Boolean. Enabled is not stored in the description, so defaults are
    // listed too.
    EXPECT_EQ(timerSettings.value(QStringLiteral("Enabled")), QJsonValue(QStringLiteral("True")));
    EXPECT_FALSE(timerSettings.contains(QStringLiteral("OnTimer")));

    const QJsonObject port = componentNamed(doc, QStringLiteral("ComPort1")).value(QStringLiteral("settings")).toObject();
    EXPECT_EQ(port.value(QStringLiteral("Port")), QJsonValue(QStringLiteral("COM3")));
    EXPECT_EQ(port.value(QStringLiteral("BaudRate")), QJsonValue(QStringLiteral("br19200")));
    EXPECT_EQ(port.value(QStringLiteral("Events")).toArray(), (QJsonArray{"evRxChar", "evBreak"}));
    // FlowControl is not mentioned in the description. A nested setting appears under its dotted
    // path in one flat object and not as an object within an object.
    EXPECT_EQ(port.value(QStringLiteral("FlowControl.ControlDTR")), QJsonValue(QStringLiteral("dtrDisable")));

    // The tab list of the root puts GroupBox1 first; the disabled edit box
    // cannot take the first focus, the button can.
    EXPECT_EQ(doc.value(QStringLiteral("tab_sequence")).toArray(), (QJsonArray{"GroupBox1", "Button1", "Edit1"}));
    EXPECT_EQ(doc.value(QStringLiteral("first_focus")), QJsonValue(QStringLiteral("Button1")));

    const QJsonObject window = doc.value(QStringLiteral("window")).toObject();
    EXPECT_EQ(window.value(QStringLiteral("caption")), QJsonValue(QStringLiteral("Semua")));
    EXPECT_EQ(window.value(QStringLiteral("color")), QJsonValue(QStringLiteral("clBtnFace")));
    EXPECT_EQ(window.value(QStringLiteral("name")), QJsonValue(QStringLiteral("Form1")));
    EXPECT_EQ(window.value(QStringLiteral("kind")), QJsonValue(QStringLiteral("TForm1")));
}

// B1 stands first in the window and would get the focus by order, so B2 can only come from
// ActiveControl. Neither button stores a TabOrder.
TEST(PreviewDocument, FirstFocusIsTheNamedActiveControl)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("f.form")),
                          "TForm1 Form1 {\n ActiveControl = B2\n TButton B1 {\n }\n TButton B2 {\n }\n}\n"));
    const QJsonObject doc = previewOf(dir.filePath(QStringLiteral("f.form")), 96);
    EXPECT_EQ(doc.value(QStringLiteral("first_focus")), QJsonValue(QStringLiteral("B2")));
}

// The label cannot take the focus by its kind and the button cannot because it is disabled. The
// disabled button still stands in the tab sequence, so that list tells the order and not who can
// be focused at the moment.
TEST(PreviewDocument, NoFocusableControlGivesNullFirstFocus)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("f.form")),
                          "TForm1 Form1 {\n TLabel L {\n Caption = \"x\"\n }\n TButton B {\n Enabled = False\n }\n}\n"));
    const QJsonObject doc = previewOf(dir.filePath(QStringLiteral("f.form")), 96);
    EXPECT_TRUE(doc.value(QStringLiteral("first_focus")).isNull());
    EXPECT_EQ(doc.value(QStringLiteral("tab_sequence")).toArray(), (QJsonArray{"B"}));
}

// A stored client size is the client area's, scaled with the controls; the
// picture is that area (or the controls' extent where they reach beyond it).
TEST(PreviewDocument, AStoredClientSizeIsTheWindowsClientArea)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString form = dir.filePath(QStringLiteral("f.form"));
    ASSERT_TRUE(writeFile(form, "TForm1 Form1 {\n Width = 480\n Height = 320\n ClientWidth = 300\n ClientHeight = 200\n"
                                " Font.Height = -11\n Font.Name = \"MS Sans Serif\"\n PixelsPerInch = 96\n"
                                " TextHeight = 13\n TButton B {\n Left = 10\n Top = 10\n }\n}\n"));
    // The size expected at 120 is 300 x 200 times 16/13, which is 369.2 x 246.2 and rounds to 369
    // x 246. The button at 10, 10 lies well inside, so the picture's size comes from the client
    // area and not from the controls.
    for (const auto& [dpi, size] : {std::pair{96, QSize(300, 200)}, std::pair{120, QSize(369, 246)}}) {
        const QJsonObject window = previewOf(form, dpi).value(QStringLiteral("window")).toObject();
        EXPECT_EQ(window.value(QStringLiteral("client_width")), QJsonValue(size.width())) << dpi;
        EXPECT_EQ(window.value(QStringLiteral("client_height")), QJsonValue(size.height())) << dpi;
        // The stored outer size is kept as stored.
        EXPECT_EQ(window.value(QStringLiteral("width")), QJsonValue(480)) << dpi;
        const QString png = dir.filePath(QStringLiteral("f%1.png").arg(dpi));
        // A second run, now with a picture: the size in the JSON and the size of the PNG are
        // checked against the same expected value.
        const ToolRun r = runTool({QStringLiteral("--dpi"), QString::number(dpi), QStringLiteral("--png"), png, form});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(QImage(png).size(), size) << dpi;
    }
    // Without one, the document says nothing of it (the panels store none).
    const QJsonObject fan = previewOf(sourceDir + QStringLiteral("/fan_panel/fan_panel.form"), 96);
    // The key is left out altogether, neither null nor zero, so a reader of the JSON can tell a
    // stored client size from none.
    EXPECT_FALSE(fan.value(QStringLiteral("window")).toObject().contains(QStringLiteral("client_width")));
}

// With the xcb platform asked for and no display to connect to, a Qt program with a window
// normally ends while starting up. The test passes only if the tool does not follow these
// variables, and does so without a warning on standard error.
TEST(PreviewDocument, NeedsNoDisplayWhateverTheEnvironmentSays)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const ToolRun r = runTool({sourceDir + QStringLiteral("/fan_panel/fan_panel.form")}, {}, env);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_FALSE(QJsonDocument::fromJson(r.out).isNull());
}

// ---------------------------------------------------------------------------
// Broken descriptions: exactly the two lines, exit code 1, nothing on
// standard output. Each runs in a fresh folder "panel" with the description
// "panel/case.form" and the files the case names; a valid picture
// "bulb.jpg" lies in the folder above, where no description may reach.

// A label's width as the JSON gives it, against the true width of its line:
// Qt's own sum of advances wraps round beyond 2^25 pixels (9,000 characters
// at 4096 pixels measured 0), and a width beyond an int is refused with the
// size measured, never written cut.
TEST(PreviewDocument, ALabelWiderThanQtAddsUpHasItsTrueWidthOrFails)
{
    auto label = [](const char* name, std::size_t characters) {
        return "    TLabel " + std::string(name) + " {\n        ParentFont = False\n        Font.Height = -4096\n"
               "        Caption = \"" + std::string(characters, 'W') + "\"\n    }\n";
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("wide.form")),
                          QByteArray::fromStdString("TForm1 Form1 {\n" + label("One", 1) + label("Two", 2) +
                                                    label("Many", 9000) + "}\n")));
    const QJsonObject doc = previewOf(dir.filePath(QStringLiteral("wide.form")), 96);
    // Read as a double, which holds whole numbers exactly up to 2^53, far above any width in this
    // test.
    auto width = [&](const char* name) {
        return static_cast<qint64>(componentNamed(doc, QLatin1String(name)).value(QStringLiteral("width")).toDouble());
    };
    // Whole pixels a character at this size, so the pieces add up exactly.
    const qint64 one = width("One"), kerning = width("Two") - 2 * one;
    EXPECT_GT(one, 0);
    EXPECT_EQ(width("Many"), 9000 * one + 8999 * kerning);
    // Makes sure that the line really passes the limit the test is about: 2^25 is 33,554,432, so
    // 9,000 characters have to average more than 3,728 pixels. With a narrower font the equality
    // above would prove little.
    EXPECT_GT(width("Many"), qint64{1} << 25);

    const qint64 height = static_cast<qint64>(componentNamed(doc, QStringLiteral("One")).value(QStringLiteral("height")).toDouble());
    // At more than 3,728 pixels a character, 600,000 of them pass 2.2 thousand million pixels,
    // beyond the 2,147,483,647 an int holds. The expected width is computed in 64 bits and so does
    // not overflow.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("wider.form")),
                          QByteArray::fromStdString("TForm1 Form1 {\n" + label("Wider", 600000) + "}\n")));
    const ToolRun r = runTool({QStringLiteral("wider.form")}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    // The refusal leaves standard output empty: no partial document is printed before the error.
    EXPECT_EQ(r.out.toStdString(), "");
    EXPECT_EQ(r.err.toStdString(), "EOutOfResources: The text is too large to measure (" +
                                       std::to_string(600000 * one + 599999 * kerning) + " x " +
                                       std::to_string(height) + " pixels).\nat wider.form:2:5\n");
}

// A file to put beside the description of a case. The content "<dir>" is a marker that makes a
// folder of that name. Other content is a C string, so it ends at its first null byte.
struct FileEntry {
    const char* name;    // relative to the case's folder
    const char* content; // nullptr: a copy of the lamp panel's bulb picture
};

// One broken description with the complete text the tool has to print to standard error, last line
// feed included. The last two members have defaults, so a case that needs no further files ends
// after `expected`.
struct BrokenCase {
    const char* title;
    const char* description;  // nullptr: no file case.form at all
    const char* expected;
    std::vector<FileEntry> files = {};
    const char* linkName = nullptr;  // a link in the folder to ../bulb.jpg
};

std::ostream& operator<<(std::ostream& os, const BrokenCase& c) { return os << c.title; }

// Empty when the picture cannot be read, so the tests check that before they rely on its bytes or
// its length.
QByteArray bulbPicture() { return readFile(sourceDir + QStringLiteral("/lamp_panel/bulb.jpg")); }

// The stored form of a picture block for a JPEG of `size` bytes.
std::string pictureBlock(const char* file, std::size_t size)
{
    // The length is written as four bytes in hexadecimal, lowest first: 1338 is 0x053A and becomes
    // "3A 05 00 00". The text is 34 characters long for any size below 2^32, so it fits the buffer
    // with its terminating null.
    char head[64];
    std::snprintf(head, sizeof head, "0A \"TJPEGImage\" %02X %02X %02X %02X file \"", unsigned(size & 0xFF),
                  unsigned((size >> 8) & 0xFF), unsigned((size >> 16) & 0xFF), unsigned((size >> 24) & 0xFF));
    return std::string("bytes { ") + head + file + "\" }";
}

// ---------------------------------------------------------------------------
// The kinds' stored values, measured in the JSON and drawn in the PNG alike,
// at 96 and at 120 pixels per inch. The picture is a JPEG made here, of
// another length than the lamp panel's bulb: `sized file` writes its length.

const char* const storedValues = R"(TForm1 Form1 {
    Width = 480
    Height = 320
    Color = clBtnFace
    Font.Height = -11
    Font.Name = "MS Sans Serif"
    PixelsPerInch = 96
    TextHeight = 13
    TLabel Wrap {
        Left = 10
        Top = 10
        Width = 60
        WordWrap = True
        Caption = "satu dua lima enam"
    }
    TLabel Plain {
        Left = 10
        Top = 100
        Caption = "satu dua lima enam"
    }
    TImage Auto {
        Left = 100
        Top = 10
        Width = 5
        Height = 5
        AutoSize = True
        Picture.Data = bytes { 0A "TJPEGImage" sized file "pic.jpg" }
    }
    TImage Fit {
        Left = 150
        Top = 10
        Width = 40
        Height = 40
        Stretch = True
        Proportional = True
        Center = True
        Picture.Data = bytes { 0A "TJPEGImage" sized file "pic.jpg" }
    }
    TEdit E {
        Left = 10
        Top = 150
        CharCase = ecUpperCase
        PasswordChar = "*"
        TabOrder = 0
    }
    TButton Bt {
        Left = 10
        Top = 200
        WordWrap = True
        Caption = "Hidup Mati"
        TabOrder = 1
    }
    TShape S {
        Left = 250
        Top = 10
        Brush.Style = bsClear
        Pen.Width = 2
        Pen.Mode = pmXor
    }
}
)";

// What one run with --png gives for the description above. A null picture tells the test that the
// run or its preparation failed.
struct StoredRun {
    QJsonObject doc;
    QImage png;
};

StoredRun storedValuesAt(int dpi)
{
    // The temporary folder goes away when this function returns. Both results are read into memory
    // before that, so they outlive the files they came from.
    StoredRun run;
    QTemporaryDir dir;
    if (!dir.isValid())
        return run;
    // A red picture of 30 x 20 pixels.
    QImage picture(30, 20, QImage::Format_RGB32);
    // One solid colour, saved at the highest quality, so that drawn pixels can be told from the
    // window's face even after JPEG's losses and after stretching.
    picture.fill(QColor(255, 0, 0));
    EXPECT_TRUE(picture.save(dir.filePath(QStringLiteral("pic.jpg")), "JPG", 100));
    EXPECT_NE(QFileInfo(dir.filePath(QStringLiteral("pic.jpg"))).size(), 1338);
    EXPECT_TRUE(writeFile(dir.filePath(QStringLiteral("stored.form")), storedValues));
    // The names are relative and the tool runs inside the temporary folder, where "pic.jpg" lies
    // beside the description that names it.
    const ToolRun r = runTool({QStringLiteral("--dpi"), QString::number(dpi), QStringLiteral("--png"),
                               QStringLiteral("stored.png"), QStringLiteral("stored.form")},
                              dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    run.doc = QJsonDocument::fromJson(r.out).object();
    run.png = QImage(dir.filePath(QStringLiteral("stored.png")));
    return run;
}

// A tolerance instead of equality: a JPEG does not give back exactly 255, 0, 0, and stretching may
// mix neighbouring pixels. The window's face has green and blue far above 60 and so does not count
// as red.
bool reddish(const QImage& img, int x, int y)
{
    const QColor c = img.pixelColor(x, y);
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// Checks each stored value twice where it can be seen, as a number in the JSON and as pixels in
// the PNG, so that measuring and drawing cannot drift apart unnoticed.
TEST(StoredValuesPreview, MeasuredInTheJsonAndDrawnInThePngAt96And120)
{
    for (const int dpi : {96, 120}) {
        SCOPED_TRACE(dpi);
        const StoredRun run = storedValuesAt(dpi);
        ASSERT_FALSE(run.png.isNull());
        const int line = dpi == 96 ? 13 : 16;
        // Rounds v * 16 / 13 to the nearest whole number in integers, by doubling both parts and
        // adding half the divisor. For v = 10 it is 333 / 26 = 12, for v = 70 it is 2253 / 26 =
        // 86.
        auto scaled = [dpi](int v) { return dpi == 96 ? v : (v * 16 * 2 + 13) / 26; };

        // A wrapped label keeps its (scaled) width and grows by whole lines;
        // the same caption unwrapped is one line.
        const QJsonObject wrap = componentNamed(run.doc, QStringLiteral("Wrap"));
        EXPECT_EQ(wrap.value(QStringLiteral("word_wrap")), QJsonValue(QStringLiteral("True")));
        // The width is the scaled right edge less the scaled left edge, 86 - 12 = 74 at 120, the
        // same way the tool places controls.
        EXPECT_EQ(wrap.value(QStringLiteral("width")).toInt(), scaled(70) - scaled(10));
        // The height alone proves the wrapping: a whole number of lines, and at least two. How
        // many lines there are depends on the font's widths and is left open.
        EXPECT_EQ(wrap.value(QStringLiteral("height")).toInt() % line, 0);
        EXPECT_GE(wrap.value(QStringLiteral("height")).toInt(), 2 * line);
        const QJsonObject plain = componentNamed(run.doc, QStringLiteral("Plain"));
        EXPECT_FALSE(plain.contains(QStringLiteral("word_wrap")));
        EXPECT_EQ(plain.value(QStringLiteral("height")).toInt(), line);
        EXPECT_GT(plain.value(QStringLiteral("width")).toInt(), wrap.value(QStringLiteral("width")).toInt());

        // AutoSize: the picture's own pixels, whatever the density.
        const QJsonObject autoSized = componentNamed(run.doc, QStringLiteral("Auto"));
        EXPECT_EQ(bounds(autoSized), (QJsonArray{scaled(100), scaled(10), 30, 20}));
        EXPECT_FALSE(autoSized.contains(QStringLiteral("stretch")));
        // The picture covers 30 columns from its left edge, so column 15 is its middle and column
        // 31 lies just beyond its right side. The stored box of 5 x 5 would not reach either of
        // them.
        EXPECT_TRUE(reddish(run.png, scaled(100) + 15, scaled(10) + 10));
        EXPECT_FALSE(reddish(run.png, scaled(100) + 31, scaled(10) + 10));

        // Stretched proportionally and centred: as wide as the box, its
        // aspect kept, the face above and below.
        const QJsonObject fit = componentNamed(run.doc, QStringLiteral("Fit"));
        for (const char* key : {"stretch", "proportional", "center"})
            EXPECT_EQ(fit.value(QLatin1String(key)), QJsonValue(QStringLiteral("True"))) << key;
        const int fx = fit.value(QStringLiteral("left")).toInt(), fy = fit.value(QStringLiteral("top")).toInt();
        const int fw = fit.value(QStringLiteral("width")).toInt(), fh = fit.value(QStringLiteral("height")).toInt();
        // The expected height and top margin of the drawn picture. At 96 the box is 40 x 40, so ph
        // = 800 / 30 = 26 and top = 14 / 2 = 7. At 120 it is 49 x 50, so ph = 980 / 30 = 32 and
        // top = 18 / 2 = 9.
        const int ph = 20 * fw / 30, top = (fh - ph) / 2;
        // The four probes sit a pixel or two to either side of the picture's edges, because a
        // fraction such as 26.67 rows may be rounded either way by the drawing.
        EXPECT_TRUE(reddish(run.png, fx + 1, fy + top + 1));
        EXPECT_TRUE(reddish(run.png, fx + fw - 2, fy + top + ph - 2));
        EXPECT_FALSE(reddish(run.png, fx + fw / 2, fy + top - 2));
        EXPECT_FALSE(reddish(run.png, fx + fw / 2, fy + top + ph + 1));

        const QJsonObject edit = componentNamed(run.doc, QStringLiteral("E"));
        EXPECT_EQ(edit.value(QStringLiteral("char_case")), QJsonValue(QStringLiteral("ecUpperCase")));
        // The character is given by its code, and 42 is the code of the asterisk.
        EXPECT_EQ(edit.value(QStringLiteral("password_char")), QJsonValue(42));
        EXPECT_EQ(componentNamed(run.doc, QStringLiteral("Bt")).value(QStringLiteral("word_wrap")),
                  QJsonValue(QStringLiteral("True")));

        const QJsonObject shape = componentNamed(run.doc, QStringLiteral("S"));
        EXPECT_EQ(shape.value(QStringLiteral("shape")), QJsonValue(QStringLiteral("stRectangle")));
        // The two colours, the pen's style and the shape itself are not stored in the description,
        // so these are defaults listed beside the stored values.
        EXPECT_EQ(shape.value(QStringLiteral("brush")).toObject(),
                  (QJsonObject{{"color", "clWhite"}, {"style", "bsClear"}}));
        // The pen's width is expected to be 2 at both densities: it is not scaled with the
        // control.
        EXPECT_EQ(shape.value(QStringLiteral("pen")).toObject(),
                  (QJsonObject{{"color", "clBlack"}, {"width", 2}, {"style", "psSolid"}, {"mode", "pmXor"}}));
    }
}

class BrokenDescription : public ::testing::TestWithParam<BrokenCase> {};

// Each case gets a folder of its own, filled from the table, and the tool is run from the folder
// above it, so the paths in the messages are the short "panel/..." of the table, whatever the
// temporary folder is called.
TEST_P(BrokenDescription, ReportsKindMessageAndPlace)
{
    const BrokenCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bulb = bulbPicture();
    ASSERT_FALSE(bulb.isEmpty());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("panel")));
    // A readable picture really lies in the folder above, so the cases that reach for
    // "../bulb.jpg" are refused for the name and not because nothing is there.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("bulb.jpg")), bulb));
    // Without a description nothing is written here. Then case.form does not exist, or the files
    // of the case put a folder in its place.
    if (c.description) {
        QByteArray text(c.description);
        // "@P(name)" stands for a picture block naming `name`.
        for (qsizetype at; (at = text.indexOf("@P(")) >= 0;) {
            // For "@P(link.jpg)" the closing bracket is 11 characters after the start, so the name
            // is the 8 characters from the fourth on and 12 characters are replaced. The search
            // then starts again from the front and ends when no marker is left.
            const qsizetype end = text.indexOf(')', at);
            const QByteArray name = text.mid(at + 3, end - at - 3);
            // The block's text before the word "file" has the same length for any picture size. In
            // an indented Picture.Data line that word starts at column 60, which is the place 3:60
            // in the table's asset errors. Changing the layout of pictureBlock moves these
            // columns.
            text.replace(at, end - at + 1, QByteArray::fromStdString(pictureBlock(name.constData(), std::size_t(bulb.size()))));
        }
        ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("panel/case.form")), text));
    }
    // The files are made in the order of the table, and writing a file creates no folder. So a
    // case that puts a file into a subfolder has to list the folder first.
    for (const FileEntry& f : c.files) {
        const QString path = dir.filePath(QStringLiteral("panel/") + QLatin1String(f.name));
        if (f.content && std::strcmp(f.content, "<dir>") == 0) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            ASSERT_TRUE(writeFile(path, f.content ? QByteArray(f.content) : bulb));
        }
    }
    if (c.linkName) {
        // A link's relative target counts from the folder the link is in, so it leads to the valid
        // picture above. The refusal is therefore for being a link and not for leading nowhere.
        ASSERT_TRUE(QFile::link(QStringLiteral("../bulb.jpg"),
                                dir.filePath(QStringLiteral("panel/") + QLatin1String(c.linkName))));
    }

    const ToolRun r = runTool({QStringLiteral("panel/case.form")}, dir.path());
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out.toStdString(), "");
    // The whole of standard error is compared, so one more line from Qt or from a library fails
    // the case too.
    EXPECT_EQ(r.err.toStdString(), c.expected);
}

// The place is line and column, both from 1: that of the component for a wrong kind or name, that
// of the property for a wrong value, that of the unexpected text for a syntax error. When the
// description itself cannot be opened there is no place, and the message stands alone in one line.
const BrokenCase brokenCases[] = {
    {"UnknownKind", "TForm1 Form1 {\n    TBlinker Blink1 {\n    }\n}\n",
     "EClassNotFound: Class TBlinker not found.\nat panel/case.form:2:5\n"},
    {"RootNotAWindow", "TButton Button1 {\n}\n", "EReadError: Invalid stream format: a description starts with its window, as in TForm1 Form1 {, not TButton Button1.\nat panel/case.form:1:1\n"},
    {"ControlUnderAControl", "TForm1 Form1 {\n    TButton B {\n        TLabel L {\n        }\n    }\n}\n",
     "EReadError: Invalid stream format: a TButton holds no controls: TLabel L stands in one of TForm1, TGroupBox.\nat panel/case.form:3:9\n"},
    {"InvalidName", "TForm1 Form1 {\n    TButton \"1Tombol\" {\n    }\n}\n",
     "EComponentError: ''1Tombol'' is not a valid component name.\nat panel/case.form:2:5\n"},
    {"NameWithALineBreakStaysOnOneLine", "TForm1 Form1 {\n    TButton \"a\\nb\" {\n    }\n}\n",
     "EComponentError: ''a\\nb'' is not a valid component name.\nat panel/case.form:2:5\n"},
    {"DuplicateNameInOtherCase", "TForm1 Form1 {\n    TButton Btn1 {\n    }\n    TLabel BTN1 {\n    }\n}\n",
     "EComponentError: A component named BTN1 already exists.\nat panel/case.form:4:5\n"},
    {"UnknownProperty", "TForm1 Form1 {\n    TButton Btn1 {\n        Left = 8\n        Colour = clRed\n    }\n}\n",
     "EReadError: Error reading Btn1.Colour: Property Colour does not exist.\nat panel/case.form:4:9\n"},
    {"HelpButtonThisDesktopHasNot", "TForm1 Form1 {\n    BorderIcons = [biSystemMenu, biHelp]\n}\n",
     "EReadError: Error reading Form1.BorderIcons: Invalid property value: biHelp: the desktop's title bars "
     "have no help button.\nat panel/case.form:2:5\n"},
    {"SizePickedByTheSystem", "TForm1 Form1 {\n    Position = poDefault\n}\n",
     "EReadError: Error reading Form1.Position: Invalid property value: poDefault: no window manager picks a "
     "window's size (poDefaultPosOnly leaves it only the place).\nat panel/case.form:2:5\n"},
    {"PathThroughAPlainProperty", "TForm1 Form1 {\n    TButton Btn1 {\n        Caption.Size = 3\n    }\n}\n",
     "EReadError: Error reading Btn1.Caption.Size: Invalid property path.\nat panel/case.form:3:9\n"},
    {"WrongValueKind", "TForm1 Form1 {\n    TButton Btn1 {\n        Left = \"sepuluh\"\n    }\n}\n",
     "EReadError: Error reading Btn1.Left: Invalid property value: expected a whole number from -2147483648 to 2147483647, found the string \"sepuluh\".\nat panel/case.form:3:9\n"},
    {"UnknownColourName", "TForm1 Form1 {\n  Color = clPink\n}\n",
     "EReadError: Error reading Form1.Color: Invalid property value: expected a whole number from -2147483648 to 2147483647 or one of clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray, clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite, clMoneyGreen, clSkyBlue, clCream, clMedGray, clNone, clDefault, clScrollBar, clBackground, clActiveCaption, clInactiveCaption, clMenu, clWindow, clWindowFrame, clMenuText, clWindowText, clCaptionText, clActiveBorder, clInactiveBorder, clAppWorkSpace, clHighlight, clHighlightText, clBtnFace, clBtnShadow, clGrayText, clBtnText, clInactiveCaptionText, clBtnHighlight, cl3DDkShadow, cl3DLight, clInfoText, clInfoBk, found clPink.\nat panel/case.form:2:3\n"},
    {"UnknownSetMember", "TForm1 Form1 {\n    TLabel Label1 {\n        Font.Style = [fsBold, fsBlink]\n    }\n}\n",
     "EReadError: Error reading Label1.Font.Style: Invalid property value: expected a set of fsBold, fsItalic, fsUnderline, fsStrikeOut, as in [fsBold], found [fsBold, fsBlink].\nat panel/case.form:3:9\n"},
    {"UnnamedComponentIsNamedByItsKind", "TForm1 Form1 {\n    TShape {\n        Shape = stTriangle\n    }\n}\n",
     "EReadError: Error reading TShape.Shape: Invalid property value: expected one of stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle, found stTriangle.\nat panel/case.form:3:9\n"},
    {"SyntaxError", "TForm1 Form1 {\n    TButton Btn1 {\n        Left 5\n    }\n}\n",
     "EReadError: Invalid stream format: a component's name starts with a letter or '_', found '5'.\nat panel/case.form:3:14\n"},
    {"UnclosedNode", "TForm1 Form1 {\n    TButton Btn1 {\n        Left = 5\n", "EReadError: Invalid stream format: '}' missing for TButton Btn1 opened at 2:5.\nat panel/case.form:4:1\n"},
    {"EmptyFile", "", "EReadError: Invalid stream format: expected the window, as in TForm1 Form1 {, found the end of the text.\nat panel/case.form:1:1\n"},
    {"MissingAsset", "TForm1 Form1 {\n    TImage Image1 {\n        Picture.Data = @P(tidakada.jpg)\n    }\n}\n",
     "EReadError: Invalid stream format: cannot read the asset \"tidakada.jpg\": panel/tidakada.jpg: No such file or directory.\nat panel/case.form:3:60\n"},
    {"AssetInTheFolderAbove", "TForm1 Form1 {\n    TImage Image1 {\n        Picture.Data = @P(../bulb.jpg)\n    }\n}\n",
     "EReadError: Invalid stream format: cannot read the asset \"../bulb.jpg\": an asset is a file beside the description, named without folders (letters, digits, '_', '-' and '.', not first).\nat panel/case.form:3:60\n"},
    {"AssetByAbsolutePath", "TForm1 Form1 {\n    TImage Image1 {\n        Picture.Data = @P(/etc/hostname)\n    }\n}\n",
     "EReadError: Invalid stream format: cannot read the asset \"/etc/hostname\": an asset is a file beside the description, named without folders (letters, digits, '_', '-' and '.', not first).\nat panel/case.form:3:60\n"},
    {"HiddenAsset", "TForm1 Form1 {\n    TImage Image1 {\n        Picture.Data = @P(.bulb.jpg)\n    }\n}\n",
     "EReadError: Invalid stream format: cannot read the asset \".bulb.jpg\": an asset is a file beside the description, named without folders (letters, digits, '_', '-' and '.', not first).\nat panel/case.form:3:60\n", {{".bulb.jpg", nullptr}}},
    {"AssetInASubfolder", "TForm1 Form1 {\n    TImage Image1 {\n        Picture.Data = @P(pics/bulb.jpg)\n    }\n}\n",
     "EReadError: Invalid stream format: cannot read the asset \"pics/bulb.jpg\": an asset is a file beside the description, named without folders (letters, digits, '_', '-' and '.', not first).\nat panel/case.form:3:60\n", {{"pics", "<dir>"}, {"pics/bulb.jpg", nullptr}}},
    {"AssetThroughALink", "TForm1 Form1 {\n    TImage Image1 {\n        Picture.Data = @P(link.jpg)\n    }\n}\n",
     "EReadError: Invalid stream format: cannot read the asset \"link.jpg\": panel/link.jpg: a link, not a file of its own.\nat panel/case.form:3:60\n", {}, "link.jpg"},
    {"AssetThatIsAFolder", "TForm1 Form1 {\n    TImage Image1 {\n        Picture.Data = @P(bulb.jpg)\n    }\n}\n",
     "EReadError: Invalid stream format: cannot read the asset \"bulb.jpg\": panel/bulb.jpg: Is a directory.\nat panel/case.form:3:60\n", {{"bulb.jpg", "<dir>"}}},
    {"DamagedPictureHeader", "TForm1 Form1 {\n    TImage Image1 {\n        Picture.Data = @P(bulb.jpg)\n    }\n}\n",
     "EReadError: Error reading Image1.Picture.Data: JPEG error #51.\nat panel/case.form:3:9\n",
     {{"bulb.jpg", "\xFF\xD8\xFF\xD9 this is no picture"}}},
    {"UnreadableFile", nullptr, "EFOpenError: Cannot open file \"panel/case.form\". No such file or directory.\n"},
    {"DescriptionIsAFolder", nullptr, "EFOpenError: Cannot open file \"panel/case.form\". Is a directory.\n",
     {{"case.form", "<dir>"}}},
};

// The titles become test names, so each has to be unique in the table and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BrokenDescription, ::testing::ValuesIn(brokenCases),
                         [](const auto& info) { return std::string(info.param.title); });

// The same picture as a plain name next to the description loads: the
// refusals above are of the names, not of the picture.
TEST(PreviewAssets, PlainNameNextToTheDescriptionLoads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bulb = bulbPicture();
    ASSERT_FALSE(bulb.isEmpty());
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("bulb.jpg")), bulb));
    // Built from the same block as the asset cases above, with the bulb's true length. If this
    // loading failed, those cases would not show that the name was the reason.
    const std::string text = "TForm1 Form1 {\n    TImage Image1 {\n        Width = 50\n        Height = 80\n"
                             "        Picture.Data = " + pictureBlock("bulb.jpg", std::size_t(bulb.size())) + "\n    }\n}\n";
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("ok.form")), QByteArray::fromStdString(text)));
    const ToolRun r = runTool({QStringLiteral("ok.form"), QStringLiteral("--png"), QStringLiteral("ok.png")}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(componentNamed(QJsonDocument::fromJson(r.out).object(), QStringLiteral("Image1")).value(QStringLiteral("kind")),
              QJsonValue(QStringLiteral("TImage")));
    // The PNG name is relative too and is resolved against the folder the tool runs in, not
    // against the test's.
    EXPECT_FALSE(QImage(dir.filePath(QStringLiteral("ok.png"))).isNull());
}

// A picture that cannot be written is a failure too, and then the JSON is
// not printed either: nothing half done.
TEST(PreviewPicture, UnwritablePngFailsWithNothingOnStandardOutput)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder in this path does not exist and the tool is not expected to create it. The empty
    // output checked below means that the picture has to be written before the JSON is printed.
    const QString png = dir.filePath(QStringLiteral("tidak-ada/fan.png"));
    const ToolRun r = runTool({QStringLiteral("--png"), png, sourceDir + QStringLiteral("/fan_panel/fan_panel.form")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out.toStdString(), "");
    EXPECT_EQ(r.err.toStdString(),
              "EFCreateError: Cannot create file \"" + png.toStdString() + "\". No such file or directory.\n");
}

// A picture past the decoder's limit is refused as the panels refuse it
// (libjpeg's message number), and the preview says which limit.
TEST(PreviewPicture, ARefusedPictureSaysWhichLimitItPassed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray jpeg = bulbPicture();
    // The header's claim: 65500 x 65500 pixels (height, then width, after
    // the frame marker's length and precision).
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    // indexOf gives -1 when the marker is not found, also when the bulb could not be read and the
    // array is empty. This one check covers both, before any byte is changed.
    ASSERT_GT(sof, 0);
    // Counted from the marker: two bytes of marker, two of length and one of precision, so the
    // height is at 5 and 6 and the width at 7 and 8. Both are stored high byte first, and 0xFFDC
    // is 65500. The file keeps its length, so the block's length still fits it.
    for (int i : {5, 7}) {
        jpeg[sof + i] = char(0xFF);
        jpeg[sof + i + 1] = char(0xDC);
    }
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("big.jpg")), jpeg));
    const std::string text = "TForm1 Form1 {\n    TImage Image1 {\n        Width = 50\n        Height = 80\n"
                             "        Picture.Data = " + pictureBlock("big.jpg", std::size_t(jpeg.size())) + "\n    }\n}\n";
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("b.form")), QByteArray::fromStdString(text)));
    const ToolRun r = runTool({QStringLiteral("--png"), QStringLiteral("b.png"), QStringLiteral("b.form")}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.toStdString(), "EJPEG: JPEG error #41: the picture is 65500 x 65500 pixels; at most 16777216 "
                                   "pixels are drawn.\nat b.form:2:5\n");
}

// docs/kinds.md is what --kinds prints, so the reference an author reads is
// the runtime's own table (--update rewrites it).
TEST(KindsReference, DocsKindsIsWhatTheToolPrints)
{
    // Checked before the update branch, so a tool that fails or complains does not overwrite the
    // reference.
    const ToolRun r = runTool({QStringLiteral("--kinds")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.toStdString(), "");
    const QString doc = sourceDir + QStringLiteral("/docs/kinds.md");
    if (updateGoldens) {
        ASSERT_TRUE(writeFile(doc, r.out));
        GTEST_SKIP() << "wrote " << doc.toStdString() << "; review it before committing";
    }
    // Here the bytes are compared, unlike the goldens, so a change in spacing or in line ends
    // counts as a difference as well.
    EXPECT_EQ(readFile(doc).toStdString(), r.out.toStdString())
        << "docs/kinds.md differs from form_preview --kinds; rewrite it with form_preview_test --update";
    // Every kind and every property of each is in it.
    for (const char* line : {"## TForm1\n", "## TComPort\n", "| `Picture.Data` | ", "| `Connected` | Boolean | `False`",
                             "| `MaxLength` | Integer | `0` | ", "| `clBtnFace` | -16777201 |"})
        EXPECT_TRUE(r.out.contains(line)) << line;
}

// The picture is never written over the description or a file it reads,
// under any spelling of the name; the file stays as it was.
TEST(PreviewPicture, NeverTakesThePlaceOfWhatItIsDrawnFrom)
{
    // The description, a link to it and a picture it reads lie in one folder, and each in turn is
    // given as the PNG to write. Comparing names would not be enough: "./d.form" and "link.form"
    // are spelled differently but lead to the same file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bulb = bulbPicture();
    ASSERT_FALSE(bulb.isEmpty());
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("bulb.jpg")), bulb));
    const QByteArray text = QByteArray::fromStdString(
        "TForm1 Form1 {\n    TImage Image1 {\n        Width = 50\n        Height = 80\n"
        "        Picture.Data = " + pictureBlock("bulb.jpg", std::size_t(bulb.size())) + "\n    }\n}\n");
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("d.form")), text));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("d.form")), dir.filePath(QStringLiteral("link.form"))));
    const struct {
        const char* png;
        const char* reason;
    } cases[] = {
        {"d.form", "It is the description being drawn"},
        {"./d.form", "It is the description being drawn"},
        {"link.form", "It is the description being drawn"},
        {"bulb.jpg", "It is a file the description reads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.png);
        const ToolRun r = runTool({QStringLiteral("--png"), QString::fromUtf8(c.png), QStringLiteral("d.form")}, dir.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out.toStdString(), "");
        // The message repeats the name as it was given, so the expected text is built from the
        // case and not from a resolved path.
        EXPECT_EQ(r.err.toStdString(),
                  std::string("EFCreateError: Cannot create file \"") + c.png + "\". " + c.reason + ".\n");
        // Read again after each run, because an error message alone would not show that the file
        // had not been emptied before the refusal. For link.form this reads the file the link
        // leads to.
        EXPECT_EQ(readFile(dir.filePath(QStringLiteral("d.form"))), text);
        EXPECT_EQ(readFile(dir.filePath(QStringLiteral("bulb.jpg"))), bulb);
    }
}

// A reader that closes the tool's output before it is written (as
// "form_preview big.form | head -c 100" may) makes a failed write, said as
// such with exit code 1, not a death by SIGPIPE.
TEST(PreviewDocument, AClosedOutputIsAFailedWriteWithItsReason)
{
    // Its output a pipe whose reading end is closed before the tool starts;
    // its standard error a file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The paths are made into plain strings before the fork, so the child only has to open,
    // redirect and start the tool and builds no strings of its own.
    const std::string errPath = dir.filePath(QStringLiteral("err")).toStdString();
    const std::string tool = FORM_PREVIEW_PATH;
    const std::string form = (sourceDir + QStringLiteral("/fan_panel/fan_panel.form")).toStdString();
    // Made by hand and not through runTool, because QProcess holds the reading end of the tool's
    // output open. Here that end is closed before the fork, so neither process has it and the
    // tool's first write finds no reader.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    ::close(out[0]);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's standard error goes to a file, so the message can be read after the child
        // has ended and no second pipe has to be drained. If the tool cannot be started the child
        // leaves with 127, which the check of the exit code reports.
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out[1], 1);
        ::dup2(err, 2);
        ::execl(tool.c_str(), tool.c_str(), form.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // This is where a death by SIGPIPE would show. The exit code is looked at only after this
    // check, since it means something only for a process that ended by itself.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readFile(QString::fromStdString(errPath)).toStdString(),
              "EFCreateError: Cannot write to standard output. Broken pipe.\n");
}

// What loads but cannot sensibly be drawn: the JSON still comes without
// --png, and with it the drawing is refused instead of taking hours or
// gigabytes.
struct UndrawableCase {
    const char* title;
    // A string object and not a literal, since the long descriptions are generated by the
    // functions below.
    std::string description;
    const char* place;  // of the control that cannot be drawn; "" for none
    // The text after "EOutOfResources: ", without the line feed, which the test adds.
    const char* message = "Out of system resources.";
};

std::ostream& operator<<(std::ostream& os, const UndrawableCase& c) { return os << c.title; }

// Each opening brace stands on a line of its own, after the window's line, so box number n is at
// line n + 1, column 1. The 65th is therefore reported at 66:1. The boxes have no names, and the
// message calls them by their kind.
std::string nestedGroupBoxes(int depth)
{
    std::string s = "TForm1 Form1 {\n";
    for (int i = 0; i < depth; ++i)
        s += "TGroupBox {\n";
    for (int i = 0; i < depth; ++i)
        s += "}\n";
    return s + "}\n";
}

std::string buttonsSideBySide(int count)
{
    std::string s = "TForm1 Form1 {\n";
    for (int i = 0; i < count; ++i)
        s += "TButton B" + std::to_string(i) + " {\nLeft = " + std::to_string(i % 100 * 8) + "\nTop = " +
             std::to_string(i / 100 * 8) + "\nWidth = 6\nHeight = 6\n}\n";
    return s + "}\n";
}

class UndrawableDescription : public ::testing::TestWithParam<UndrawableCase> {};

TEST_P(UndrawableDescription, LoadsButIsNotDrawn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("u.form")), QByteArray::fromStdString(GetParam().description)));
    // The same description first without --png: it has to load, which shows that the refusal
    // afterwards concerns the drawing and not the description.
    const ToolRun plain = runTool({QStringLiteral("u.form")}, dir.path());
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    const ToolRun drawn = runTool({QStringLiteral("--png"), QStringLiteral("u.png"), QStringLiteral("u.form")}, dir.path());
    EXPECT_EQ(drawn.exitCode, 1);
    EXPECT_EQ(drawn.out.toStdString(), "");
    // A limit of the whole window has no control to point at. Then the place is empty and the
    // message is the only line.
    const std::string at = *GetParam().place ? std::string("at u.form:") + GetParam().place + "\n" : "";
    EXPECT_EQ(drawn.err.toStdString(), std::string("EOutOfResources: ") + GetParam().message + "\n" + at);
    // The refusal comes before the file is created, so no empty or partial picture is left behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("u.png"))));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UndrawableDescription,
    ::testing::Values(UndrawableCase{"GroupBoxes65Deep", nestedGroupBoxes(65), "66:1",
                                     "Out of system resources: TGroupBox stands 65 windowed controls deep; they "
                                     "nest at most 64 deep."},
                      // More windows than Qt's paint can walk (it ended at 30,000).
                      UndrawableCase{"ButtonsPastTheirNumber", buttonsSideBySide(16385), "98306:1",
                                     "Out of system resources: B16384 is one windowed control more than the 16384 "
                                     "a window holds."},
                      UndrawableCase{"HugeClientArea", "TForm1 Form1 {\n TShape S {\n Width = 100000\n Height = 100000\n }\n}\n", "",
                                     "Out of system resources: the window is 100000 x 100000 pixels; at most "
                                     "67108864 pixels are drawn."},
                      UndrawableCase{"HugeWindow", "TForm1 Form1 {\n Width = 50000\n Height = 50000\n}\n", "",
                                     "Out of system resources: the window is 50000 x 50000 pixels; at most 67108864 "
                                     "pixels are drawn."}),
    [](const auto& info) { return std::string(info.param.title); });

// The other side of the nesting limit: together with the case of 65 boxes it fixes the limit at
// exactly 64.
TEST(PreviewPicture, GroupBoxes64DeepAreStillDrawn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("d.form")), QByteArray::fromStdString(nestedGroupBoxes(64))));
    const ToolRun r = runTool({QStringLiteral("--png"), QStringLiteral("d.png"), QStringLiteral("d.form")}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QImage(dir.filePath(QStringLiteral("d.png"))).isNull());
}

// ---------------------------------------------------------------------------
// Arguments.

struct ArgumentCase {
    const char* title;
    std::vector<const char*> args;
    // Given without the line feed. The usage text that follows it is the same for each case and is
    // checked in the test itself.
    const char* problem;  // the first line on standard error
};

std::ostream& operator<<(std::ostream& os, const ArgumentCase& c) { return os << c.title; }

class BadArguments : public ::testing::TestWithParam<ArgumentCase> {};

// Wrong arguments give exit code 2, a description or picture that fails gives 1, so a script can
// tell them apart. The file names in the cases need not exist, since the arguments are refused
// before anything is opened.
TEST_P(BadArguments, GiveTheUsageAndExitCode2)
{
    const ArgumentCase& c = GetParam();
    QStringList args;
    for (const char* a : c.args)
        args << QString::fromUtf8(a);
    const ToolRun r = runTool(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out.toStdString(), "");
    const std::string err = r.err.toStdString();
    // Cuts the first line off standard error. The check after it looks for the usage with a line
    // feed on either side, so it has to be a line of its own.
    EXPECT_EQ(err.substr(0, err.find('\n')), c.problem);
    EXPECT_NE(err.find("\nusage: form_preview [--dpi N] [--png FILE] DESCRIPTION\n"), std::string::npos) << err;
}

// The densities 35 and 961 lie just outside the range of 36 to 960. The case with -96 shows that
// what follows --dpi is taken as its value even when it starts with a dash, and is then refused as
// a number out of range and not as an unknown option.
const ArgumentCase argumentCases[] = {
    {"Nothing", {}, "form_preview: no DESCRIPTION given"},
    {"OnlyOptions", {"--dpi", "120"}, "form_preview: no DESCRIPTION given"},
    {"TwoDescriptions", {"a.form", "b.form"}, "form_preview: only one DESCRIPTION may be given"},
    {"UnknownOption", {"--scale", "2", "a.form"}, "form_preview: unknown option --scale"},
    {"DpiWithoutValue", {"a.form", "--dpi"}, "form_preview: --dpi needs a value"},
    {"DpiNotANumber", {"--dpi", "banyak", "a.form"}, "form_preview: --dpi takes a whole number from 36 to 960"},
    {"DpiTooSmall", {"--dpi=35", "a.form"}, "form_preview: --dpi takes a whole number from 36 to 960"},
    {"DpiTooLarge", {"--dpi", "961", "a.form"}, "form_preview: --dpi takes a whole number from 36 to 960"},
    {"DpiNegative", {"--dpi", "-96", "a.form"}, "form_preview: --dpi takes a whole number from 36 to 960"},
    {"PngWithoutValue", {"a.form", "--png"}, "form_preview: --png needs a value"},
    {"PngEmpty", {"--png=", "a.form"}, "form_preview: --png needs a file name"},
    {"KindsWithADescription", {"--kinds", "a.form"}, "form_preview: --kinds takes no DESCRIPTION, no --png and no --show"},
    {"KindsWithAPicture", {"--kinds", "--png", "k.png"}, "form_preview: --kinds takes no DESCRIPTION, no --png and no --show"},
    {"ShowWithoutADescription", {"--show"}, "form_preview: no DESCRIPTION given"},
    {"ShowWithAPicture", {"--show", "--png", "k.png", "a.form"},
     "form_preview: --show takes neither --png nor --dpi: the window is drawn on the display, at its density"},
    {"ShowAtADensity", {"--show", "--dpi", "120", "a.form"},
     "form_preview: --show takes neither --png nor --dpi: the window is drawn on the display, at its density"},
};

INSTANTIATE_TEST_SUITE_P(Table, BadArguments, ::testing::ValuesIn(argumentCases),
                         [](const auto& info) { return std::string(info.param.title); });

// The bytes of the two outputs are compared, not parsed values, so neither the spelling of an
// option nor its position may leave a trace in the document.
TEST(Arguments, EqualsFormAndOptionsAfterTheDescriptionMeanTheSame)
{
    const QString form = sourceDir + QStringLiteral("/fan_panel/fan_panel.form");
    const ToolRun a = runTool({QStringLiteral("--dpi"), QStringLiteral("120"), form});
    const ToolRun b = runTool({form, QStringLiteral("--dpi=120")});
    ASSERT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.out, b.out);
}

// ---------------------------------------------------------------------------
// The fan panel as drawn, at the pixels that the kinds' rules fix.

struct PixelCase {
    // One pixel of the drawn panel and the colour expected there. The colour is kept as the name a
    // description would use and is turned into red, green and blue only in the test.
    int dpi;
    int x, y;
    panel::Color color;
    // Tells a reader of a failure what lies at that pixel. It contains spaces, so the test's name
    // is made from the numbers instead.
    const char* what;
};

std::ostream& operator<<(std::ostream& os, const PixelCase& c)
{
    return os << c.what << " at " << c.x << "," << c.y << " (" << c.dpi << " dpi)";
}

class FanPanelPicture : public ::testing::TestWithParam<PixelCase> {};

// Draws the panel once per density and process and hands the picture out again for the many pixel
// cases. There are two slots, one for 96 and one for 120; a test at a third density would need a
// slot of its own.
QImage fanPicture(int dpi)
{
    static QImage cache[2];
    QImage& image = cache[dpi == 96 ? 0 : 1];
    // A run that fails leaves the slot null, so the next case tries again and reports the tool's
    // error itself.
    if (image.isNull()) {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("fan.png"));
        const ToolRun r = runTool({QStringLiteral("--dpi"), QString::number(dpi), QStringLiteral("--png"), png,
                               sourceDir + QStringLiteral("/fan_panel/fan_panel.form")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        image = QImage(png);
    }
    return image;
}

// The colours are compared exactly, without a tolerance. This suits only pixels inside plain lines
// and areas, so a new case should keep away from places where an edge may be blended.
TEST_P(FanPanelPicture, ShowsTheKindsColour)
{
    const PixelCase& c = GetParam();
    const QImage image = fanPicture(c.dpi);
    ASSERT_FALSE(image.isNull());
    const panel::Rgb want = panel::resolveColor(c.color);
    const QColor got = image.pixelColor(c.x, c.y);
    EXPECT_EQ((panel::Rgb{got.red(), got.green(), got.blue()}), want)
        << "got " << got.red() << "," << got.green() << "," << got.blue();
}

using namespace panel::colors;

// At 96 dpi GroupBox1 stands at 16, 8 (425 x 115) and GroupBox2 at 16, 128;
// the text height H is 13, so the engraved top line is a shadow row at
// H div 2 - 1 = 5 over a highlight row at 6; the bottom and right lines are a
// shadow at Height - 2 / Width - 2 and a highlight at Height - 1 / Width - 1.
// Shape1_status fills 24..73 x 48..97 with a circle, centre 49, 73.
// At 120 dpi everything is scaled by 16/13: GroupBox1 at 20, 10, H = 16, so
// the rows are 17 and 18; Shape1_status at 30, 59, 61 x 62: a circle of
// diameter 61 centred at 60, 89.
const PixelCase pixelCases[] = {
    {96, 2, 2, clBtnFace, "window background"},
    {96, 216, 13, clBtnShadow, "GroupBox1 top line, shadow row"},
    {96, 216, 14, clBtnHighlight, "GroupBox1 top line, highlight row"},
    {96, 216, 12, clBtnFace, "above GroupBox1's top line"},
    {96, 16, 60, clBtnShadow, "GroupBox1 left line, shadow column"},
    {96, 17, 60, clBtnHighlight, "GroupBox1 left line, highlight column"},
    {96, 216, 121, clBtnShadow, "GroupBox1 bottom line, shadow row"},
    {96, 216, 122, clBtnHighlight, "GroupBox1 bottom line, highlight row"},
    {96, 439, 60, clBtnShadow, "GroupBox1 right line, shadow column"},
    {96, 440, 60, clBtnHighlight, "GroupBox1 right line, highlight column"},
    {96, 216, 133, clBtnShadow, "GroupBox2 top line, shadow row"},
    {96, 216, 134, clBtnHighlight, "GroupBox2 top line, highlight row"},
    {96, 49, 73, clGray, "Shape1_status circle centre"},
    {96, 49, 193, clGray, "Shape2_status circle centre"},
    {96, 24, 73, clBlack, "Shape1_status outline, left end of the middle row"},
    {96, 24, 48, clBtnFace, "Shape1_status box corner, outside the circle"},
    {96, 73, 97, clBtnFace, "Shape1_status far box corner, outside the circle"},
    {120, 216, 17, clBtnShadow, "GroupBox1 top line, shadow row"},
    {120, 216, 18, clBtnHighlight, "GroupBox1 top line, highlight row"},
    {120, 20, 80, clBtnShadow, "GroupBox1 left line, shadow column"},
    {120, 60, 89, clGray, "Shape1_status circle centre"},
    {120, 30, 59, clBtnFace, "Shape1_status box corner, outside the circle"},
};

// The density and the position make up the name, for example "dpi96_x2_y2", so a pixel may be
// listed only once per density.
INSTANTIATE_TEST_SUITE_P(Table, FanPanelPicture, ::testing::ValuesIn(pixelCases), [](const auto& info) {
    return "dpi" + std::to_string(info.param.dpi) + "_x" + std::to_string(info.param.x) + "_y" +
           std::to_string(info.param.y);
});

TEST(FanPanelPictureSize, IsTheStoredOuterSizeOrTheControlsExtent)
{
    // The window's stored Width x Height, 480 x 320, holds the controls at
    // 96 dpi; at 120 they reach 543 x 336, and the area that scrolls grows
    // to hold them.
    EXPECT_EQ(fanPicture(96).size(), QSize(480, 320));
    // The scroll range at 96 is 441 x 273. Times 16/13 that is 542.8 x 336, rounded 543 x 336, and
    // both exceed the stored 480 x 320.
    EXPECT_EQ(fanPicture(120).size(), QSize(543, 336));
}

// ---------------------------------------------------------------------------
// Under a desktop colour scheme: Qt's platform theme plug-in qt6ct, pointed
// at a dark scheme (tests/desktop_scheme/dark.conf) by a configuration in a
// temporary folder, removed afterwards. The runtime draws every system
// colour in the scheme's role of the same meaning; qt6ct without a scheme of
// its own leaves Qt's built-in palette, and the classic colours stay.

bool qt6ctInstalled()
{
    // Looks in the plug-in folder of the Qt this test runs with, so the test of the schemes can be
    // skipped where the plug-in is not installed.
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                             QStringLiteral("/platformthemes/libqt6ct.so"));
}

// Draws the panel with qt6ct as the platform theme. A null picture means that the configuration
// could not be written or that the run gave no picture. The tool's standard error goes to *err,
// which has to be a valid pointer.
QImage fanPictureUnderQt6ct(bool customPalette, QByteArray* err)
{
    QTemporaryDir config;
    if (!QDir(config.path()).mkpath(QStringLiteral("qt6ct")))
        return {};
    // Both variants name the dark scheme's file and differ only in custom_palette. The run with
    // false therefore shows that the switch decides and not the mere presence of a scheme.
    const QByteArray conf = "[Appearance]\ncolor_scheme_path=" +
                            (sourceDir + QStringLiteral("/tests/desktop_scheme/dark.conf")).toUtf8() +
                            "\ncustom_palette=" + (customPalette ? "true" : "false") + "\n";
    if (!writeFile(config.filePath(QStringLiteral("qt6ct/qt6ct.conf")), conf))
        return {};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("qt6ct"));
    // Points qt6ct at the temporary folder, so the configuration of the person running the tests
    // is neither read nor changed.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const QString png = config.filePath(QStringLiteral("fan.png"));
    // No density is given, and the result is later compared with the picture at 96, so this also
    // relies on 96 being the default.
    const ToolRun r = runTool({QStringLiteral("--png"), png, sourceDir + QStringLiteral("/fan_panel/fan_panel.form")},
                              {}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    *err = r.err;
    // Brings the picture to one known format without transparency. A null picture stays null
    // through the conversion, so the caller can still test for it.
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// The colours are written as 0xRRGGBB without an alpha byte. QImage::pixel() returns 0xFF in the
// top byte, which the test masks off before it compares.
struct SchemePixel {
    int x, y;
    QRgb classic, dark;
    const char* what;
};

// The fan panel at 96 dpi (see pixelCases): the window's face, GroupBox1's
// engraved top line, the status circle (a fixed grey in either scheme).
const SchemePixel schemePixels[] = {
    {2, 2, 0xC0C0C0, 0x3A3D41, "window background: the 3-D face (button)"},
    {216, 13, 0x808080, 0x202224, "GroupBox1 top line, shadow row (dark)"},
    {216, 14, 0xFFFFFF, 0x62666B, "GroupBox1 top line, highlight row (light)"},
    {49, 73, 0x808080, 0x808080, "Shape1_status circle centre: clGray, fixed"},
    {24, 73, 0x000000, 0x000000, "Shape1_status outline: clBlack, fixed"},
};

// Draws the same panel with and without the dark scheme and compares chosen pixels. System colours
// such as the face have to follow the scheme, and fixed ones such as clGray have to be the same in
// both.
TEST(PreviewUnderADesktopScheme, DrawsTheSchemesColoursAndClassicWithoutOne)
{
    if (!qt6ctInstalled())
        GTEST_SKIP() << "the qt6ct platform theme is not installed (Debian: qt6ct)";
    QByteArray darkErr, plainErr;
    const QImage dark = fanPictureUnderQt6ct(true, &darkErr);
    const QImage plain = fanPictureUnderQt6ct(false, &plainErr);
    ASSERT_FALSE(dark.isNull());
    ASSERT_FALSE(plain.isNull());
    // An empty standard error matters here, since Qt reports trouble with a platform theme there
    // while the tool may go on with its usual look.
    EXPECT_EQ(darkErr, QByteArray());
    EXPECT_EQ(plainErr, QByteArray());
    for (const SchemePixel& p : schemePixels) {
        EXPECT_EQ(dark.pixel(p.x, p.y) & 0xFFFFFFu, p.dark) << p.what;
        EXPECT_EQ(plain.pixel(p.x, p.y) & 0xFFFFFFu, p.classic) << p.what << ", qt6ct without a scheme";
    }
    // Label1 "Status Fan :" (GroupBox1 at 16, 8; the label at 8, 16 in it):
    // its text is the scheme's text colour on the scheme's face.
    int text = 0, other = 0;
    // The label starts at 16 + 8 = 24 and 8 + 16 = 24 in the window. The area is one text line of
    // 13 pixels high and 50 wide, the beginning of the caption.
    for (int y = 24; y < 24 + 13; ++y)
        for (int x = 24; x < 24 + 50; ++x) {
            const QRgb c = dark.pixel(x, y) & 0xFFFFFFu;
            // A comparison adds 0 or 1, so the two sums count pixels: those in the text colour,
            // and those in neither the text colour nor the face.
            text += c == 0xF0F0F0;
            other += c != 0xF0F0F0 && c != 0x3A3D41;
        }
    // Without this lower bound an area with no text at all would pass the next check. That check
    // in turn requires text drawn without smoothing, as smoothed edges would have colours in
    // between.
    EXPECT_GT(text, 30) << "the label's text in the scheme's text colour";
    EXPECT_EQ(other, 0) << "only text and face in the label";
    // Compares the whole picture and not only the listed pixels, so the theme plug-in may not
    // change anything when its palette is off.
    EXPECT_TRUE(plain == fanPicture(96)) << "qt6ct without a scheme of its own draws exactly the classic panel";
}

}  // namespace

// Takes --update out of the arguments, then hands the rest to Qt and GoogleTest. The flag is set
// before RUN_ALL_TESTS, which is early enough, because the tests are registered before main but
// read it only while they run.
int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--update") == 0)
            updateGoldens = true;
        else
            args.push_back(argv[i]);
    }
    // Counted before the null pointer is added, so n leaves that pointer out, as argc does. The
    // null is there because argv ends with one by convention.
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    // QCoreApplication keeps references to n and to the argument array, so both have to live as
    // long as the application does. The core application is enough here: this process only reads
    // pictures and starts the tool and opens no window itself.
    QCoreApplication app(n, args.data());
    ::testing::InitGoogleTest(&n, args.data());
    return RUN_ALL_TESTS();
}
