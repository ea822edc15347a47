// The descriptions of the two serial panels: the tree, its order, the
// stored values and the tab orders, and the window they build.
#include "core/kinds/button.h"
#include "core/kinds/edit.h"
#include "core/kinds/shape.h"
#include "core/navigation.h"
#include "serial_panels_support.h"

#include <gtest/gtest.h>

#include <map>

namespace panel {
namespace {

using serial_test::PanelMetrics;

// One component as its panel is laid out: kind, parent, stored bounds
// (-1: not stored) and stored TabOrder (-1: none).
struct Row {
    // The tests match this against the node's name and look the built component up by it, so it
    // has to be unique within a panel.
    const char* name;
    const char* kind;
    const char* parent;  // empty: no parent window
    // A negative number demands that the property is absent from the description, so a bound that
    // really is stored below zero cannot be written in this table.
    int left, top, width, height;
    int tabOrder;
};

// Rows are compared by index with a depth-first walk, so a group box comes directly before its
// children and the order must follow the description. Bounds are relative to the parent: the three
// boxes stand 72 pixels apart (8, 80, 152) while their children repeat the same numbers. TabOrder
// starts again at 0 inside each box.
const std::vector<Row> applianceRows = {
    {"LabelSer_status", "TLabel", "Form1", 16, 224, 121, 13, -1},
    {"GroupBox1", "TGroupBox", "Form1", 16, 8, 425, 65, 0},
    {"ShapeLmp_status", "TShape", "GroupBox1", 8, 16, 40, 40, -1},
    {"LabelLmp_status", "TLabel", "GroupBox1", 64, 24, 124, 29, -1},
    {"BtnLmp_aktif", "TButton", "GroupBox1", 248, 24, 75, 25, 0},
    {"BtnLmp_non", "TButton", "GroupBox1", 336, 24, 75, 25, 1},
    {"GroupBox2", "TGroupBox", "Form1", 16, 80, 425, 65, 1},
    {"ShapeFan_status", "TShape", "GroupBox2", 8, 16, 40, 40, -1},
    {"LabelFan_status", "TLabel", "GroupBox2", 64, 24, 124, 29, -1},
    {"BtnFan_aktif", "TButton", "GroupBox2", 248, 24, 75, 25, 0},
    {"BtnFan_non", "TButton", "GroupBox2", 336, 24, 75, 25, 1},
    {"GroupBox3", "TGroupBox", "Form1", 16, 152, 425, 65, 2},
    {"ShapeBuz_status", "TShape", "GroupBox3", 8, 16, 40, 40, -1},
    {"LabelBuz_status", "TLabel", "GroupBox3", 64, 24, 124, 29, -1},
    {"BtnBuz_aktif", "TButton", "GroupBox3", 248, 24, 75, 25, 0},
    {"BtnBuz_non", "TButton", "GroupBox3", 336, 24, 75, 25, 1},
    {"BtnSer_koneksi", "TButton", "Form1", 16, 248, 75, 25, 3},
    {"BtnSer_pengaturan", "TButton", "Form1", 96, 248, 100, 25, 4},
    {"Btn_keluar", "TButton", "Form1", 368, 248, 75, 25, 5},
    {"ComPort1", "TComPort", "", 200, 248, -1, -1, -1},
};

// GroupBox3 stands before GroupBox2 here, both in the description and by TabOrder (1 and 2), so
// the box numbers do not give the order.
const std::vector<Row> visitorRows = {
    {"LabelSer_status", "TLabel", "Form1", 16, 248, 121, 13, -1},
    {"GroupBox1", "TGroupBox", "Form1", 16, 16, 185, 150, 0},
    {"Edit_output", "TEdit", "GroupBox1", 16, 16, 150, 119, 0},
    {"GroupBox3", "TGroupBox", "Form1", 208, 16, 230, 65, 1},
    {"Label_status", "TLabel", "GroupBox3", 8, 16, 55, 37, -1},
    {"GroupBox2", "TGroupBox", "Form1", 16, 176, 185, 60, 2},
    {"Label_tanggal", "TLabel", "GroupBox2", 8, 16, 51, 13, -1},
    {"Label_jam", "TLabel", "GroupBox2", 8, 32, 25, 13, -1},
    {"BtnSer_koneksi", "TButton", "Form1", 208, 120, 75, 25, 3},
    {"BtnSer_pengaturan", "TButton", "Form1", 208, 152, 100, 25, 4},
    {"Btn_keluar", "TButton", "Form1", 368, 240, 75, 25, 5},
    {"Timer_waktu", "TTimer", "", 208, 88, -1, -1, -1},
    {"ComPort1", "TComPort", "", 240, 88, -1, -1, -1},
};

// What differs between the two panels. The table is held by pointer, so the copies made of a
// parameter share it; it must live as long as the tests do, as the tables at namespace scope do.
struct Panel {
    const char* file;
    const char* caption;
    // The root's stored position; its size is 480 by 320 in both panels and is therefore written
    // in the test itself.
    int left, top;
    const std::vector<Row>* rows;
};

const Panel appliance{"appliance_panel", "Kendali Peralatan Listrik Sederhana melalui Port Serial", 291, 125,
                      &applianceRows};
const Panel visitor{"visitor_panel", "Penghitung Pengunjung Ruangan melalui Port Serial", 286, 164, &visitorRows};

// Found by the test framework through argument-dependent lookup, so it must stay in the same
// namespace as Panel. A failing case is then reported by its file name.
void PrintTo(const Panel& p, std::ostream* os) { *os << p.file; }

// Keeps the order of the description and any repeated path, so comparing the result checks order
// and completeness at once.
std::vector<std::string> paths(const Node& n)
{
    std::vector<std::string> out;
    for (const auto& a : n.assignments)
        out.push_back(a.path);
    return out;
}

// A null result tells "not stored" apart from a stored 0. The pointer leads into the node and is
// good only while the node lives and its assignments stay unchanged.
const Value* stored(const Node& n, std::string_view path)
{
    for (const auto& a : n.assignments)
        if (a.path == path)
            return &a.value;
    return nullptr;
}

// The nodes below the root in description order, depth first.
void flatten(const Node& n, std::vector<const Node*>& out)
{
    // A node is added before its own children, which gives the order of the tables. The list
    // points into the tree, so the root has to outlive it.
    for (const auto& c : n.children) {
        out.push_back(&c);
        flatten(c, out);
    }
}

std::vector<std::string> names(const std::vector<WinControl*>& list)
{
    std::vector<std::string> out;
    for (const auto* w : list)
        out.push_back(w->name());
    return out;
}

// Runs each test once per panel. The measurement is a member because the Screen given to the form
// holds its address: the fixture outlives the form that a test keeps as a local.
class SerialPanel : public ::testing::TestWithParam<Panel> {
protected:
    PanelMetrics metrics;
};

TEST_P(SerialPanel, RootStoresTheFourteenPropertiesInOrder)
{
    const Panel& p = GetParam();
    const Node root = serial_test::readPanel(p.file);
    EXPECT_EQ(root.kind, "TForm1");
    EXPECT_EQ(root.name, "Form1");
    const std::vector<std::string> order = {"Left",        "Top",         "Width",       "Height",    "Caption",
                                            "Color",       "Font.Charset", "Font.Color", "Font.Height", "Font.Name",
                                            "Font.Style",  "OldCreateOrder", "PixelsPerInch", "TextHeight"};
    EXPECT_EQ(paths(root), order);
    // Paired by index with the paths above. The alternatives of Value must match exactly, hence
    // the 64-bit integers, and False is stored as an identifier, not as a boolean. An empty
    // SetValue stands for a font without styles.
    const std::vector<Value> values = {std::int64_t{p.left}, std::int64_t{p.top}, std::int64_t{480},
                                       std::int64_t{320},    std::string(p.caption), Identifier{"clBtnFace"},
                                       Identifier{"DEFAULT_CHARSET"}, Identifier{"clWindowText"},
                                       std::int64_t{-11},    std::string("MS Sans Serif"), SetValue{},
                                       Identifier{"False"},  std::int64_t{96}, std::int64_t{13}};
    // Bounded by both lists, since the path comparison above does not stop the test when the root
    // stores too few assignments.
    for (std::size_t i = 0; i < values.size() && i < root.assignments.size(); ++i)
        EXPECT_EQ(root.assignments[i].value, values[i]) << order[i];
}

TEST_P(SerialPanel, NodesStandInDescriptionOrderWithTheirStoredBounds)
{
    const Panel& p = GetParam();
    const Node root = serial_test::readPanel(p.file);
    std::vector<const Node*> nodes;
    flatten(root, nodes);
    // Stops here on a mismatch, because the loop indexes both lists with one counter.
    ASSERT_EQ(nodes.size(), p.rows->size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Row& r = (*p.rows)[i];
        const Node& n = *nodes[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(n.name, r.name);
        EXPECT_EQ(n.kind, r.kind);
        // One rule for all five: LabelSer_status, with a TabOrder of -1, must store none, while
        // GroupBox1 must store its 0.
        const std::vector<std::pair<const char*, int>> bounds = {
            {"Left", r.left}, {"Top", r.top}, {"Width", r.width}, {"Height", r.height}, {"TabOrder", r.tabOrder}};
        for (const auto& [path, v] : bounds) {
            const Value* s = stored(n, path);
            if (v < 0) {
                EXPECT_EQ(s, nullptr) << path;
            } else {
                ASSERT_NE(s, nullptr) << path;
                EXPECT_EQ(*s, Value{std::int64_t{v}}) << path;
            }
        }
        // A control stores its bounds first and its TabOrder last.
        const auto ps = paths(n);
        // The non-visual components store only Left and Top, so the rule about the first four
        // assignments cannot hold for them.
        if (std::string_view(r.parent).empty())
            continue;
        // Guards the range of four taken from the front just below.
        ASSERT_GE(ps.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(ps.begin(), ps.begin() + 4),
                  (std::vector<std::string>{"Left", "Top", "Width", "Height"}));
        if (r.tabOrder >= 0) {
            EXPECT_EQ(ps.back(), "TabOrder");
        }
    }
}

// The form's component list is flat: a button inside a group box is listed there and owned by the
// form, while its parent is the box. Owner and parent are therefore checked separately.
TEST_P(SerialPanel, BuildsTheTreeInOrder)
{
    const Panel& p = GetParam();
    auto form = serial_test::build(serial_test::readPanel(p.file), metrics);
    EXPECT_EQ(form->name(), "Form1");
    EXPECT_EQ(form->caption(), p.caption);
    const auto& components = form->components();
    ASSERT_EQ(components.size(), p.rows->size());
    for (std::size_t i = 0; i < components.size(); ++i) {
        const Row& r = (*p.rows)[i];
        const Component& c = *components[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(c.name(), r.name);
        EXPECT_EQ(c.kind().name, r.kind);
        EXPECT_EQ(c.owner(), form.get());
        // Compares addresses, so a second component of the same name would show up here.
        EXPECT_EQ(form->findComponent(r.name), &c);
        const auto* control = dynamic_cast<const Control*>(&c);
        if (std::string_view(r.parent).empty()) {
            EXPECT_EQ(control, nullptr) << "non-visual";
            continue;
        }
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->parent(), nullptr);
        EXPECT_EQ(control->parent()->name(), r.parent);
        if (const auto* w = dynamic_cast<const WinControl*>(control)) {
            EXPECT_EQ(w->tabOrder(), r.tabOrder);
        } else {
            // Labels and shapes have no window of their own and no place in a tab list; this holds
            // the table to that.
            EXPECT_EQ(r.tabOrder, -1);
        }
    }
}

TEST_P(SerialPanel, TabListsFollowTheStoredTabOrders)
{
    const Panel& p = GetParam();
    auto form = serial_test::build(serial_test::readPanel(p.file), metrics);
    // Each windowed parent's list, rebuilt from the table by TabOrder.
    std::map<std::string, std::map<int, std::string>> expected;
    // The inner map sorts by TabOrder, whatever the order of the rows. For GroupBox1 of the
    // appliance panel it gives 0: BtnLmp_aktif, 1: BtnLmp_non. Two rows sharing a parent and a
    // TabOrder would overwrite each other.
    for (const Row& r : *p.rows)
        if (r.tabOrder >= 0)
            expected[r.parent][r.tabOrder] = r.name;
    for (const auto& [parent, byOrder] : expected) {
        SCOPED_TRACE(parent);
        const auto* w = dynamic_cast<const WinControl*>(parent == "Form1" ? form.get() : form->findComponent(parent));
        ASSERT_NE(w, nullptr);
        std::vector<std::string> list;
        for (const auto& [order, name] : byOrder)
            list.push_back(name);
        EXPECT_EQ(names(w->tabList()), list);
    }
    // Written out by hand, so the form's own list is also checked against something not derived
    // from the table.
    const std::vector<std::string> roots = std::string(p.file) == "appliance_panel"
        ? std::vector<std::string>{"GroupBox1", "GroupBox2", "GroupBox3", "BtnSer_koneksi", "BtnSer_pengaturan", "Btn_keluar"}
        : std::vector<std::string>{"GroupBox1", "GroupBox3", "GroupBox2", "BtnSer_koneksi", "BtnSer_pengaturan", "Btn_keluar"};
    EXPECT_EQ(names(form->tabList()), roots);
}

TEST_P(SerialPanel, EveryStoredValueTakesEffect)
{
    const Panel& p = GetParam();
    const Node root = serial_test::readPanel(p.file);
    auto form = serial_test::build(root, metrics);
    // Reads each property back from the component, turns it into its description form and compares
    // that with what was stored. A failed assertion leaves only this lambda, so the remaining
    // nodes are still checked.
    auto check = [&](const Node& n, const Component& c) {
        for (const auto& a : n.assignments) {
            // A label's size is replaced by the measure of its caption.
            if (c.kind().name == "TLabel" && (a.path == "Width" || a.path == "Height"))
                continue;
            const PropertyInfo* prop = c.kind().find(a.path);
            ASSERT_NE(prop, nullptr) << n.name << "." << a.path;
            // The numbers come back unchanged because nothing is rescaled at 96 pixels per inch:
            // the -11 font measures 11 + 28 / 13 = 13, which equals the stored TextHeight.
            EXPECT_EQ(prop->type->write(prop->get(c)), a.value) << n.name << "." << a.path;
        }
    };
    // The root goes separately, as flatten leaves it out.
    check(root, *form);
    std::vector<const Node*> nodes;
    flatten(root, nodes);
    for (const Node* n : nodes)
        check(*n, *form->findComponent(n->name));
}

TEST_P(SerialPanel, FocusStartsOnConnectAndTabCyclesTheThreeButtons)
{
    auto form = serial_test::build(serial_test::readPanel(GetParam().file), metrics);
    form->setVisible(true);  // as start-up shows it
    WinControl* first = firstFocus(*form);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "BtnSer_koneksi");
    std::vector<std::string> walk;
    const WinControl* at = first;
    // Each step starts from the control the last one reached, and the third must return to the
    // first. The group boxes head the tab list, yet Tab passes them by.
    for (int i = 0; i < 3; ++i) {
        at = navigate(*form, at, FocusKey::Tab);
        ASSERT_NE(at, nullptr);
        walk.push_back(at->name());
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"BtnSer_pengaturan", "Btn_keluar", "BtnSer_koneksi"}));
    // The arrows reach the group boxes.
    at = navigate(*form, dynamic_cast<WinControl*>(form->findComponent("Btn_keluar")), FocusKey::Right);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->name(), "GroupBox1");
}

// The file name becomes the suffix of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Panels, SerialPanel, ::testing::Values(appliance, visitor),
                         [](const auto& info) { return std::string(info.param.file); });

TEST(AppliancePanel, RowsLookAlikeAndTheirButtonsAreDisabled)
{
    PanelMetrics metrics;
    auto form = serial_test::build(serial_test::readPanel("appliance_panel"), metrics);
    auto get = [&](const char* name) { return dynamic_cast<Control*>(form->findComponent(name)); };
    // The names are put together from the tag: "Lmp" gives ShapeLmp_status, LabelLmp_status,
    // BtnLmp_aktif and BtnLmp_non.
    for (const char* tag : {"Lmp", "Fan", "Buz"}) {
        SCOPED_TRACE(tag);
        const std::string t = tag;
        auto* shape = dynamic_cast<Shape*>(get(("Shape" + t + "_status").c_str()));
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->shape(), stCircle);
        EXPECT_EQ(shape->brushColor(), colors::clGray);
        auto* label = get(("Label" + t + "_status").c_str());
        EXPECT_EQ(label->caption(), "Tidak Aktif");
        EXPECT_EQ(label->font().height, -24);
        EXPECT_EQ(label->font().style, fsBold);
        EXPECT_FALSE(label->parentFont());
        for (const char* role : {"_aktif", "_non"}) {
            auto* b = get(("Btn" + t + role).c_str());
            EXPECT_FALSE(b->enabled());
            // Holds for the lamp row too, although its buttons follow GroupBox1: at 96 pixels per
            // inch that box's own font equals the window's.
            EXPECT_EQ(b->font(), form->font()) << "row buttons show the window's font";
        }
    }
    // The one box with a font of its own. It looks the same here, but the difference shows once
    // the screen is denser.
    EXPECT_FALSE(get("GroupBox1")->parentFont());
    EXPECT_TRUE(get("GroupBox2")->parentFont());
    EXPECT_TRUE(get("GroupBox3")->parentFont());
    EXPECT_TRUE(get("BtnLmp_aktif")->parentFont()) << "it follows GroupBox1's own font";
}

TEST(AppliancePanel, LampRowKeepsItsOwnFontThroughPointsOnADenserScreen)
{
    // 120 pixels per inch: the window's -11 becomes -14, "0" measures 16, so
    // everything is rescaled by 16/13. The lamp row's own font goes through
    // points (7 -> 9) and comes out one pixel taller than the inherited one.
    PanelMetrics metrics;
    auto form = serial_test::build(serial_test::readPanel("appliance_panel"), metrics, 120);
    auto height = [&](const char* name) { return dynamic_cast<Control*>(form->findComponent(name))->font().height; };
    EXPECT_EQ(form->font().height, -14);
    EXPECT_EQ(height("GroupBox2"), -14);
    EXPECT_EQ(height("BtnFan_aktif"), -14);
    EXPECT_EQ(height("GroupBox3"), -14);
    // In numbers: 11 pixels at 120 per inch are 6.6 points, rounded to 7; 7 * 16 / 13 gives 9; and
    // 9 points are 9 * 120 / 72 = 15 pixels.
    EXPECT_EQ(height("GroupBox1"), -15);
    EXPECT_EQ(height("BtnLmp_aktif"), -15);
    EXPECT_EQ(height("BtnLmp_non"), -15);
    // Both labels store their own font, so they take the same route and must agree, even though
    // their boxes differ by a pixel.
    EXPECT_EQ(height("LabelLmp_status"), height("LabelFan_status"));
}

TEST(VisitorPanel, TextsAndTheCountBox)
{
    // Declared before the form so that it is destroyed after it; the form's Screen points to it.
    PanelMetrics metrics;
    auto form = serial_test::build(serial_test::readPanel("visitor_panel"), metrics);
    auto get = [&](const char* name) { return dynamic_cast<Control*>(form->findComponent(name)); };
    EXPECT_EQ(get("Label_tanggal")->caption(), "Tanggal   :");
    EXPECT_EQ(get("Label_jam")->caption(), "Jam :");
    EXPECT_EQ(get("Label_status")->caption(), "???");
    EXPECT_EQ(get("LabelSer_status")->caption(), "Status : Tidak Terhubung");

    auto* edit = dynamic_cast<Edit*>(get("Edit_output"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "");
    EXPECT_FALSE(edit->enabled());
    EXPECT_TRUE(edit->readOnly());
    EXPECT_TRUE(edit->ctl3D());
    // The 3-D edge is the box's own setting, not its parent's, and the height checked below
    // depends on it.
    EXPECT_FALSE(edit->parentCtl3D());
    EXPECT_FALSE(edit->parentFont());
    EXPECT_EQ(edit->font().height, -96);
    EXPECT_EQ(edit->font().style, fsBold);
    // The height rule: the -96 line (111 here) plus 8 for the 3-D edge.
    EXPECT_EQ(edit->height(), metrics.lineHeight(edit->font()) + 8);
    EXPECT_FALSE(edit->canFocus());
}

}  // namespace
}  // namespace panel
