// What assistive technology learns about a panel through Qt's accessibility
// interfaces: roles, names and states of the windowed controls, the drawn
// labels as static texts of their parent, and a tree that holds together.
#include "qt/application.h"
#include "core/kinds/button.h"
#include "core/kinds/edit.h"
#include "qt/form_window.h"
#include "core/kinds/label.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QStyle>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace panel {
namespace {

// Binary mode keeps the bytes as they are on disk, since pictures come through here as well as
// form descriptions. A file that cannot be opened adds a test failure but does not stop the test:
// the function returns a value, so it cannot use ASSERT, and the caller goes on with an empty
// string.
std::string readSource(const std::string& relative)
{
    std::ifstream in(std::string(PANELS_SOURCE_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << relative;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// One accessible node as a screen reader lists it.
struct Node {
    QAccessible::Role role;
    QString name;
    // The defaulted comparison lets whole lists be checked with one EXPECT_EQ and lets std::count
    // look for a node: two nodes are equal when both role and name are.
    bool operator==(const Node&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Node.
// A failed list comparison then prints roles and names instead of raw bytes.
void PrintTo(const Node& n, std::ostream* os)
{
    *os << "{" << qPrintable(qAccessibleRoleString(n.role)) << ", \"" << n.name.toStdString() << "\"}";
}

// Lists the direct children only, in the order the interface gives them; `walk` is the one that
// goes deeper. A null child is reported and left out, so the returned list is shorter than
// childCount(). `iface` must not be null, which the callers assert first.
std::vector<Node> childrenOf(QAccessibleInterface* iface)
{
    std::vector<Node> out;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* c = iface->child(i);
        if (!c) {
            ADD_FAILURE() << "child " << i << " of " << iface->text(QAccessible::Name).toStdString() << " is missing";
            continue;
        }
        out.push_back({c->role(), c->text(QAccessible::Name)});
    }
    return out;
}

// The runtime's application object exists once per process, as in a program.
class AccessibilityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Static, because Qt's application object goes on referring to the argument count and
        // strings for as long as it lives, well after this function has returned.
        static int argc = 1;
        static char name[] = "accessibility_test";
        static char* argv[] = {name, nullptr};
        app_ = new TApplication(argc, argv, "/usr/bin/accessibility_test", ResourceTable{nullptr, 0});
    }
    static void TearDownTestSuite()
    {
        delete app_;
        app_ = nullptr;
    }

    // Builds a window from a description and shows it on the offscreen screen.
    // Assets are read from `folder` (a panel's bulb picture).
    void open(const std::string& text, const std::string& fileName = "test.form", const std::string& folder = "")
    {
        // The old window goes first: it was built on the old form, which the assignment to `form_`
        // destroys. This order matters in the tests that open several panels in a loop.
        window_.reset();
        // Without a folder every asset is answered with nullopt, so a description written out in a
        // test gets no file contents; with one, "x" is read from "folder/x" in the source tree.
        form_ = app_->buildFromText(text, fileName, [&](const std::string& name) -> std::optional<Bytes> {
            if (folder.empty())
                return std::nullopt;
            const std::string bytes = readSource(folder + "/" + name);
            return Bytes(bytes.begin(), bytes.end());
        });
        window_ = std::make_unique<FormWindow>(*form_);
        window_->setGeometry(form_->left(), form_->top(), form_->width(), form_->height());
        // The components are told of the window when it exists and has its geometry, but before it
        // is shown, so what they do then is in place when a test first looks at the tree.
        for (const auto& c : form_->components())
            c->windowMade();
        window_->show();
    }
    // One name gives the folder, the description and the place of the assets: "fan_panel" opens
    // fan_panel/fan_panel.form and reads its pictures from fan_panel/.
    void openPanel(const std::string& panel)
    {
        open(readSource(panel + "/" + panel + ".form"), panel + ".form", panel);
    }

    // Window before form, as in `open`. Both are gone after each test, hence before
    // TearDownTestSuite deletes the application object that the widgets need.
    void TearDown() override
    {
        window_.reset();
        form_.reset();
    }

    // The cast gives null both for an unknown name and for a component of another type, so either
    // one throws, and GoogleTest reports the exception as a failure of that test. T may be a base
    // class: find<Control> serves where a test does not care which kind of control it gets.
    template <class T>
    T& find(const std::string& name)
    {
        auto* c = dynamic_cast<T*>(form_->findComponent(name));
        if (!c)
            throw std::runtime_error("no component " + name);
        return *c;
    }
    // Null when the window has no widget for the control, so callers assert the result before
    // using it. Qt caches the interface and owns it: it must not be deleted, and asking twice
    // gives the same pointer, which the comparisons of parents rely on.
    QAccessibleInterface* of(const Control& c)
    {
        QWidget* w = window_->widgetFor(&c);
        return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    }
    // The label's static text among its parent's children.
    QAccessibleInterface* staticText(const Label& l)
    {
        // The name is compared with the caption as written, so this suits labels whose caption has
        // no accelerator marks. Of two labels with equal captions in one parent, the first is
        // returned. A parent without an interface ends the loop at once and gives null.
        QAccessibleInterface* parent = of(*l.parent());
        for (int i = 0; parent && i < parent->childCount(); ++i) {
            QAccessibleInterface* c = parent->child(i);
            if (c && c->role() == QAccessible::StaticText && c->text(QAccessible::Name) == q(l.caption()))
                return c;
        }
        return nullptr;
    }

    // Shared by all tests of the suite, while the form and the window belong to a single test.
    static TApplication* app_;
    std::unique_ptr<Form> form_;
    std::unique_ptr<FormWindow> window_;
};

TApplication* AccessibilityTest::app_ = nullptr;

TEST_F(AccessibilityTest, FanPanelWindowIsNamedByItsTitle)
{
    openPanel("fan_panel");
    QAccessibleInterface* w = QAccessible::queryAccessibleInterface(window_.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->role(), QAccessible::Window);
    EXPECT_EQ(w->text(QAccessible::Name), QStringLiteral("Kendali Fan Sirkulasi melalui Port Paralel"));
}

TEST_F(AccessibilityTest, FanPanelClientAreaListsItsControlsInDescriptionOrder)
{
    openPanel("fan_panel");
    // The form is itself a control, and its widget is the client area. Only direct children are
    // compared, so the labels and buttons inside the two group boxes do not appear here.
    QAccessibleInterface* client = of(*form_);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->role(), QAccessible::Client);
    const std::vector<Node> expected = {
        {QAccessible::Grouping, "Fan 1"},
        {QAccessible::Grouping, "Fan 2"},
        {QAccessible::Button, "Keluar Aplikasi"},
    };
    EXPECT_EQ(childrenOf(client), expected);
}

TEST_F(AccessibilityTest, FanPanelGroupBoxesHoldTheirLabelsAsStaticTexts)
{
    openPanel("fan_panel");
    // The status lamp (a shape) is a graphic named by its group, its grey
    // told as its colour.
    for (const char* name : {"Fan 1", "Fan 2"}) {
        SCOPED_TRACE(name);
        // Drawn labels, the drawn shape and the windowed buttons stand in one list, so this also
        // checks that nodes without a widget are put in their place among those that have one.
        const std::vector<Node> group = {
            {QAccessible::StaticText, "Status Fan :"}, {QAccessible::Graphic, name},
            {QAccessible::StaticText, "Tidak Aktif"},  {QAccessible::Button, "Angin Masuk"},
            {QAccessible::Button, "Angin Keluar"},     {QAccessible::Button, "Nonaktifkan"},
        };
        // The digit of the name picks the box: in "Fan 1" the character at index 4 is '1', which
        // gives GroupBox1, and in "Fan 2" it is '2', which gives GroupBox2.
        QAccessibleInterface* g = of(find<WinControl>(name[4] == '1' ? "GroupBox1" : "GroupBox2"));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->role(), QAccessible::Grouping);
        EXPECT_EQ(childrenOf(g), group);
        // Index 1 is the shape's place in the list above, after the "Status Fan :" label.
        EXPECT_EQ(g->child(1)->text(QAccessible::Description), QStringLiteral("#808080"));
    }
}

// A label never takes the focus, so what a panel says beside a control
// (the state its buttons switch, the connection's status) is that
// control's description, which a screen reader reads as the focus comes;
// a control's own label (FocusControl) is no such text.
TEST_F(AccessibilityTest, AControlIsDescribedByWhatThePanelSaysBesideIt)
{
    struct Case {
        const char* panel;
        const char* control;
        const char* description;
    };
    // The first case joins two labels of the group with a space: "Status Fan :" and "Tidak Aktif".
    // An empty description means that the control is expected to have none.
    const Case cases[] = {
        {"fan_panel", "Btn1_masuk", "Status Fan : Tidak Aktif"},
        {"appliance_panel", "BtnBuz_non", "Tidak Aktif"},
        {"appliance_panel", "BtnSer_koneksi", "Status : Tidak Terhubung"},
        {"visitor_panel", "BtnSer_koneksi", "Status : Tidak Terhubung"},
        {"lamp_panel", "Btn1_aktif", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " " + c.control);
        openPanel(c.panel);
        QAccessibleInterface* i = of(find<Control>(c.control));
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->text(QAccessible::Description), QString::fromUtf8(c.description));
    }

    // Three labels, of which one may describe the button. Hint belongs to Name1 through its
    // FocusControl, and Hidden is not visible, so neither counts; State does, and its caption
    // "Si&ap" is read without the mark as "Siap".
    open("TForm1 Form1 {\n  TLabel Hint {\n    Caption = \"&Nama\"\n    FocusControl = Name1\n  }\n"
         "  TEdit Name1 { }\n  TLabel State {\n    Caption = \"Si&ap\"\n  }\n  TLabel Hidden {\n"
         "    Caption = \"Tersembunyi\"\n    Visible = False\n  }\n  TButton Go { }\n}\n");
    EXPECT_EQ(of(find<Control>("Go"))->text(QAccessible::Description), QStringLiteral("Siap"));
}

// What a person reads from a picture or a figure, and the count box's
// field, named by the group box around it; placed where they are drawn.
TEST_F(AccessibilityTest, PicturesFiguresAndTheCountBoxAreNamedByTheirGroup)
{
    struct Case {
        const char* panel;
        const char* control;
        QAccessible::Role role;
        const char* name;
        const char* description;
    };
    // The pictures are expected to have no description, while the shapes tell their colour there.
    const Case cases[] = {
        {"lamp_panel", "Image1_status", QAccessible::Graphic, "Lampu 1", ""},
        {"lamp_panel", "Image3_status", QAccessible::Graphic, "Lampu 3", ""},
        {"appliance_panel", "ShapeBuz_status", QAccessible::Graphic, "Buzzer", "#808080"},
        {"fan_panel", "Shape2_status", QAccessible::Graphic, "Fan 2", "#808080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        openPanel(c.panel);
        const Control& control = find<Control>(c.control);
        QAccessibleInterface* group = of(*control.parent());
        ASSERT_NE(group, nullptr);
        QAccessibleInterface* found = nullptr;
        // The control's place counts from its parent's widget, so the parent maps it to the screen
        // coordinates that an accessible rectangle uses. Looking the node up by its rectangle
        // leaves role and name to be checked on their own afterwards, and proves that the node
        // lies where the control is drawn.
        const QRect r(window_->widgetFor(control.parent())->mapToGlobal(QPoint(control.left(), control.top())),
                      QSize(control.width(), control.height()));
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->rect() == r)
                found = group->child(i);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->role(), c.role);
        EXPECT_EQ(found->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(found->text(QAccessible::Description), QString::fromUtf8(c.description));
        EXPECT_EQ(found->parent(), group);
        EXPECT_FALSE(found->state().focusable);
    }

    openPanel("visitor_panel");
    QAccessibleInterface* field = of(find<Edit>("Edit_output"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Jumlah Pengunjung Saat Ini"));
}

// The window's own children are the controls placed on it: the scroll area,
// its viewport and the client area that carry them are no nodes of their
// own, and the hidden application window is none of the program's.
TEST_F(AccessibilityTest, WindowHoldsItsControlsWithoutWrappers)
{
    openPanel("visitor_panel");
    QAccessibleInterface* w = QAccessible::queryAccessibleInterface(window_.get());
    ASSERT_NE(w, nullptr);
    const std::vector<Node> expected = {
        {QAccessible::StaticText, "Status : Tidak Terhubung"},
        {QAccessible::Grouping, "Jumlah Pengunjung Saat Ini"},
        {QAccessible::Grouping, "Status Ruangan"},
        {QAccessible::Grouping, "Waktu"},
        {QAccessible::Button, "Hubungkan"},
        {QAccessible::Button, "Pengaturan Serial"},
        {QAccessible::Button, "Keluar Aplikasi"},
    };
    EXPECT_EQ(childrenOf(w), expected);
    // With the wrappers left out, the tree and the hit test must still agree: each child names the
    // window as its parent, and the point at its centre leads back to that same child.
    for (int i = 0; i < w->childCount(); ++i) {
        EXPECT_EQ(w->child(i)->parent(), w) << i;
        const QPoint middle = w->child(i)->rect().center();
        EXPECT_EQ(w->childAt(middle.x(), middle.y()), w->child(i)) << i;
    }

    // The application's interface has the top-level windows as its children. They are compared by
    // object, so the form's window must be there exactly once and the application window not at
    // all.
    QAccessibleInterface* program = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(program, nullptr);
    std::vector<QObject*> windows;
    for (int i = 0; i < program->childCount(); ++i)
        windows.push_back(program->child(i)->object());
    EXPECT_EQ(std::count(windows.begin(), windows.end(), window_.get()), 1);
    EXPECT_EQ(std::count(windows.begin(), windows.end(), app_->applicationWindow()), 0);
}

TEST_F(AccessibilityTest, FanPanelStaticTextsCoverTheLabelsOnScreen)
{
    openPanel("fan_panel");
    for (const char* name : {"Label1", "Label1_status", "Label3", "Label2_status"}) {
        SCOPED_TRACE(name);
        const Label& l = find<Label>(name);
        QAccessibleInterface* text = staticText(l);
        ASSERT_NE(text, nullptr);
        QWidget* group = window_->widgetFor(l.parent());
        // The label's bounds after it measured itself, from the group box's
        // outer corner.
        const QRect expected(group->mapToGlobal(QPoint(l.left(), l.top())), QSize(l.width(), l.height()));
        // Equal rectangles alone could both be empty, so the next check makes sure that the label
        // did get a size.
        EXPECT_EQ(text->rect(), expected);
        EXPECT_FALSE(text->rect().isEmpty());
        QAccessibleInterface* parent = text->parent();
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent, of(*l.parent()));
        const QPoint middle = expected.center();
        EXPECT_EQ(parent->childAt(middle.x(), middle.y()), text);
        EXPECT_EQ(text->childCount(), 0);
        const QAccessible::State s = text->state();
        EXPECT_FALSE(s.invisible);
        EXPECT_FALSE(s.disabled);
        EXPECT_FALSE(s.focusable);
    }
}

// Every node's children name it as their parent and know their own index;
// every control of the panel with a text is reached exactly once.
void walk(QAccessibleInterface* node, std::vector<Node>& seen, int depth = 0)
{
    // Bounds the recursion, should a node turn up again among its own descendants. ASSERT leaves
    // only the current call, so the callers go on with the remaining siblings; it also needs a
    // void function, which is why the nodes are returned through `seen`.
    ASSERT_LT(depth, 32);
    seen.push_back({node->role(), node->text(QAccessible::Name)});
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* c = node->child(i);
        ASSERT_NE(c, nullptr) << "child " << i;
        EXPECT_EQ(c->parent(), node) << c->text(QAccessible::Name).toStdString();
        // Going down by index and back by pointer must agree, or a screen reader would lose its
        // place when it steps to a sibling.
        EXPECT_EQ(node->indexOfChild(c), i) << c->text(QAccessible::Name).toStdString();
        walk(c, seen, depth + 1);
    }
}

TEST_F(AccessibilityTest, FanPanelTreeHoldsTogetherFromTheWindowDown)
{
    openPanel("fan_panel");
    std::vector<Node> seen;
    walk(QAccessible::queryAccessibleInterface(window_.get()), seen);
    // Role and name must both match, so a button and a label with the same text are counted apart.
    auto count = [&](QAccessible::Role role, const std::string& name) {
        return std::count(seen.begin(), seen.end(), Node{role, q(name)});
    };
    for (const auto& c : form_->components()) {
        // Each label and group button is there once per fan.
        if (auto* l = dynamic_cast<Label*>(c.get())) {
            EXPECT_EQ(count(QAccessible::StaticText, l->caption()), 2) << l->name();
        }
        if (auto* b = dynamic_cast<Button*>(c.get())) {
            // The two fans have buttons with the same captions, so each caption is found twice,
            // once in each group box. Btn_keluar stands outside the groups and is found once.
            EXPECT_EQ(count(QAccessible::Button, b->caption()), b->name() == "Btn_keluar" ? 1 : 2) << b->name();
        }
    }
}

TEST_F(AccessibilityTest, FanPanelButtonPressesThroughTheActionInterface)
{
    openPanel("fan_panel");
    Button& b = find<Button>("Btn1_masuk");
    int clicks = 0;
    // The handler only counts, so the test sees whether a press arrives and how often.
    b.onClick = [&](Button&) { ++clicks; };
    QAccessibleInterface* iface = of(b);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Angin Masuk"));
    const QAccessible::State s = iface->state();
    EXPECT_TRUE(s.focusable);
    EXPECT_FALSE(s.disabled);
    EXPECT_FALSE(s.defaultButton);
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The count is checked right after this call with no events processed between, so the press
    // has to reach onClick before doAction returns.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
}

// Windows with the other states the panels rely on.
const char* const statesForm = R"(
TForm1 Form1 {
    Width = 300
    Height = 200
    Caption = "Uji"
    Font.Name = "MS Sans Serif"
    Font.Height = -11
    TGroupBox GroupBox1 {
        Left = 8
        Top = 8
        Width = 200
        Height = 120
        Caption = "&Kelompok"
        TLabel Label1 {
            Left = 8
            Top = 16
            Caption = "Suhu && Lembap"
        }
        TLabel Label2 {
            Left = 8
            Top = 32
            Caption = "A&B"
            ShowAccelChar = False
        }
        TLabel Label3 {
            Left = 8
            Top = 48
            Caption = "Tersembunyi"
            Visible = False
        }
        TEdit Edit_output {
            Left = 8
            Top = 64
            Width = 100
            Enabled = False
            ReadOnly = True
        }
    }
    TButton Btn_mati {
        Left = 8
        Top = 140
        Caption = "Mati"
        Enabled = False
        TabOrder = 1
    }
    TButton Btn_keluar {
        Left = 100
        Top = 140
        Caption = "&Keluar"
        Default = True
        TabOrder = 2
    }
}
)";

TEST_F(AccessibilityTest, CaptionsAreReadWithoutAcceleratorMarks)
{
    open(statesForm);
    struct Case {
        const char* component;
        QAccessible::Role role;
        const char* name;
    };
    const Case cases[] = {
        {"GroupBox1", QAccessible::Grouping, "Kelompok"},
        {"Btn_keluar", QAccessible::Button, "Keluar"},
        {"Btn_mati", QAccessible::Button, "Mati"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        QAccessibleInterface* iface = of(find<Control>(c.component));
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name));
    }
    // The letter after the mark becomes the shortcut: "&Keluar" is read as "Keluar" with Alt+K.
    // "Mati" has no mark and so no shortcut.
    EXPECT_EQ(of(find<Control>("Btn_keluar"))->text(QAccessible::Accelerator), QStringLiteral("Alt+K"));
    EXPECT_EQ(of(find<Control>("Btn_mati"))->text(QAccessible::Accelerator), QString());

    QAccessibleInterface* group = of(find<Control>("GroupBox1"));
    ASSERT_NE(group, nullptr);
    // Three labels and the edit box. The hidden label counts too: it stays in the tree, marked
    // invisible. ASSERT, because the lines below go by index.
    ASSERT_EQ(group->childCount(), 4);
    // "&&" is one ampersand; a label that shows no accelerators keeps its "&".
    EXPECT_EQ((Node{group->child(0)->role(), group->child(0)->text(QAccessible::Name)}),
              (Node{QAccessible::StaticText, "Suhu & Lembap"}));
    EXPECT_EQ((Node{group->child(1)->role(), group->child(1)->text(QAccessible::Name)}),
              (Node{QAccessible::StaticText, "A&B"}));
    EXPECT_EQ(group->child(2)->text(QAccessible::Name), QStringLiteral("Tersembunyi"));
    EXPECT_TRUE(group->child(2)->state().invisible);
    EXPECT_FALSE(group->child(0)->state().invisible);
}

TEST_F(AccessibilityTest, DisabledButtonIsDisabledAndIgnoresPress)
{
    open(statesForm);
    Button& b = find<Button>("Btn_mati");
    int clicks = 0;
    b.onClick = [&](Button&) { ++clicks; };
    QAccessibleInterface* iface = of(b);
    ASSERT_NE(iface, nullptr);
    EXPECT_TRUE(iface->state().disabled);
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Called although the action is not offered, as a client may do without asking for the names
    // first; the click count must stay at 0.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 0);

    QAccessibleInterface* defaultButton = of(find<Button>("Btn_keluar"));
    EXPECT_TRUE(defaultButton->state().defaultButton);
    EXPECT_FALSE(defaultButton->state().disabled);
}

// An enabled edit box with a text of its own, in a group box.
const char* const textForm = R"(
TForm1 Form1 {
    Width = 300
    Height = 200
    Caption = "Uji"
    Font.Name = "MS Sans Serif"
    Font.Height = -11
    TGroupBox GroupBox1 {
        Left = 8
        Top = 8
        Width = 200
        Height = 120
        Caption = "&Jumlah"
        TEdit Edit_jumlah {
            Left = 8
            Top = 24
            Width = 100
            Text = "42"
            TabOrder = 0
        }
    }
}
)";

// An edit box is one text field, the line edit itself with no frame around
// it: named by its group box, its text as its value, reached from its group
// box like any other windowed child.
TEST_F(AccessibilityTest, EditBoxIsOneTextFieldNamedByItsGroup)
{
    struct Case {
        const char* panel;  // empty: a test window
        const char* form;
        const char* name;
        const char* value;
        bool enabled;
    };
    // A case with a panel name has no form text, and one with an empty panel name needs it.
    // Between them they cover a disabled empty field and an enabled one that holds "42".
    const Case cases[] = {
        {"", statesForm, "Kelompok", "", false},
        {"", textForm, "Jumlah", "42", true},
        {"visitor_panel", nullptr, "Jumlah Pengunjung Saat Ini", "", false},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message: the panel if there is one, otherwise the field's
        // expected name.
        SCOPED_TRACE(*c.panel ? c.panel : c.name);
        if (*c.panel)
            openPanel(c.panel);
        else
            open(c.form);
        // The tests' own forms give their edit boxes different names, so the field is looked up by
        // its type. If a form had several, the last would be taken.
        const Edit* e = nullptr;
        for (const auto& component : form_->components())
            if (auto* edit = dynamic_cast<const Edit*>(component.get()))
                e = edit;
        ASSERT_NE(e, nullptr);
        QAccessibleInterface* field = of(*e);
        ASSERT_NE(field, nullptr);
        // The interface must belong to the very widget that stands for the control, not to a frame
        // around it or a part inside it.
        EXPECT_EQ(field->object(), window_->widgetFor(e));
        EXPECT_EQ(field->role(), QAccessible::EditableText);
        EXPECT_EQ(field->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(field->text(QAccessible::Value), QString::fromUtf8(c.value));
        ASSERT_NE(field->textInterface(), nullptr);
        EXPECT_EQ(field->textInterface()->text(0, field->textInterface()->characterCount()),
                  QString::fromUtf8(c.value));
        EXPECT_EQ(field->childCount(), 0);
        QAccessibleInterface* group = of(*e->parent());
        ASSERT_NE(group, nullptr);
        // indexOfChild gives -1 for a node that is not among the children, so any index from 0 on
        // will do.
        EXPECT_GE(group->indexOfChild(field), 0);
        EXPECT_EQ(field->parent(), group);
        EXPECT_EQ(field->rect(), QRect(window_->widgetFor(e->parent())->mapToGlobal(QPoint(e->left(), e->top())),
                                       QSize(e->width(), e->height())));
        const QAccessible::State s = field->state();
        // A text field of the editable kind (Qt marks every line edit so);
        // a read-only one whose text cannot be changed.
        EXPECT_EQ(s.readOnly, e->readOnly());
        EXPECT_EQ(s.disabled, !c.enabled);
        // Expected of the disabled fields as well: being disabled is told by its own state and
        // does not take this one away.
        EXPECT_TRUE(s.focusable);
        EXPECT_FALSE(s.focused);
    }
}

// The window's automatic scroll bars are its children while they are shown,
// after its controls, each with its position as its value; hidden, they are
// not in the tree. The fan panel's controls reach 441 x 273 pixels.
TEST_F(AccessibilityTest, ShownScrollBarsAreTheWindowsChildrenWithTheirPositions)
{
    openPanel("fan_panel");
    QAccessibleInterface* w = QAccessible::queryAccessibleInterface(window_.get());
    ASSERT_NE(w, nullptr);
    // The thickness of a scroll bar depends on the style in use, so it is asked for instead of
    // being written down as a number.
    const int extent = window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window_->scrollArea());
    struct Case {
        int width, height;
        bool horizontal, vertical;
    };
    // One size for each combination. 300 x 200 is too small both ways for 441 x 273; 400 x 320 is
    // too narrow only, 480 x 250 too low only, and 480 x 320 has room for everything.
    const Case cases[] = {
        {300, 200, true, true}, {400, 320, true, false}, {480, 250, false, true}, {480, 320, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        window_->resize(c.width, c.height);
        // The new size has to be laid out before the bars and their ranges are read.
        QApplication::processEvents();
        // Each bar takes its thickness from the other direction. With bars 16 pixels thick, 300 x
        // 200 leaves 284 x 184 for the controls, so the maxima are 441 - 284 = 157 across and 273
        // - 184 = 89 down.
        const int clientW = c.width - (c.vertical ? extent : 0), clientH = c.height - (c.horizontal ? extent : 0);
        std::vector<int> expectedMaxima;
        if (c.horizontal)
            expectedMaxima.push_back(441 - clientW);
        if (c.vertical)
            expectedMaxima.push_back(273 - clientH);
        // The 3 are the panel's two group boxes and its close button; the bars follow from index
        // 3. ASSERT, because the loops below go by index.
        ASSERT_EQ(w->childCount(), 3 + static_cast<int>(expectedMaxima.size()));
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(w->child(i)->role(), QAccessible::ScrollBar) << i;
        for (std::size_t k = 0; k < expectedMaxima.size(); ++k) {
            const int index = 3 + static_cast<int>(k);
            QAccessibleInterface* bar = w->child(index);
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->role(), QAccessible::ScrollBar);
            EXPECT_EQ(bar->parent(), w);
            EXPECT_EQ(w->indexOfChild(bar), index);
            EXPECT_FALSE(bar->state().invisible);
            EXPECT_FALSE(bar->rect().isEmpty());
            // The horizontal one first: wider than high.
            EXPECT_EQ(bar->rect().width() > bar->rect().height(), k == 0 && c.horizontal);
            QAccessibleValueInterface* value = bar->valueInterface();
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->minimumValue().toInt(), 0);
            EXPECT_EQ(value->maximumValue().toInt(), expectedMaxima[k]);
            EXPECT_EQ(value->minimumStepSize().toInt(), 8);
            // The bar stands where showing the focused control brought it;
            // from the start of its range:
            value->setCurrentValue(0);
            QApplication::processEvents();
            EXPECT_EQ(value->currentValue().toInt(), 0);
            // A value set scrolls the controls by as much.
            const QRect before = w->child(0)->rect();
            // One step of 8 lies within the range in every case: the smallest maximum is that of
            // 480 x 250, which is 273 - 250 = 23.
            value->setCurrentValue(8);
            QApplication::processEvents();
            EXPECT_EQ(value->currentValue().toInt(), 8);
            EXPECT_EQ(bar->text(QAccessible::Value), QStringLiteral("8"));
            // Old place minus new, so a scroll to the right or down gives a positive number: the
            // controls move left or up by as much.
            const QPoint moved = before.topLeft() - w->child(0)->rect().topLeft();
            // The index alone does not tell the direction: at 480 x 250 the vertical bar is the
            // only one and has k = 0, so the case's `horizontal` is asked too.
            EXPECT_EQ(moved, k == 0 && c.horizontal ? QPoint(8, 0) : QPoint(0, 8));
            value->setCurrentValue(0);
        }
    }
}

TEST_F(AccessibilityTest, StaticTextsGoWithTheirWindow)
{
    open(statesForm);
    // Ids are kept instead of pointers, because the interfaces are to be gone by the time they are
    // looked up; an id can still be asked for then.
    std::vector<QAccessible::Id> ids;
    QAccessibleInterface* group = of(find<Control>("GroupBox1"));
    ASSERT_NE(group, nullptr);
    for (int i = 0; i < group->childCount(); ++i)
        if (group->child(i)->role() == QAccessible::StaticText)
            ids.push_back(QAccessible::uniqueId(group->child(i)));
    ASSERT_EQ(ids.size(), 3u);
    // Asking again gives the same objects, not new ones.
    EXPECT_EQ(QAccessible::uniqueId(group->child(0)), ids[0]);
    // Only the window goes; the form and its labels live on until TearDown. So it is the end of
    // the window that must take the static texts out of Qt's register, after which their ids lead
    // to null.
    window_.reset();
    for (QAccessible::Id id : ids)
        EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

}  // namespace
}  // namespace panel
