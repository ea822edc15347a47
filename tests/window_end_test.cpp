// The end of a window: all of its components go together, children before
// parents, however the tab lists were reordered or controls moved after
// loading; and a parent letting go of its children leaves both sides
// consistent. (Run under the sanitizer build, a dangling parent shows here.)
#include "fake_metrics.h"

#include "core/kinds/button.h"
#include "core/kinds/group_box.h"
#include "core/loader.h"
#include "core/parser.h"

#include <gtest/gtest.h>

#include <string>

namespace panel {
namespace {

using testing::FakeMetrics;

// Many buttons under the window with stored TabOrder values that repeat and
// run out of range, and a group box with buttons of its own.
std::string crowdedText(int buttons)
{
    std::string s = "TForm1 Form1 {\n  Width = 480\n  Height = 320\n  PixelsPerInch = 96\n  TextHeight = 13\n";
    for (int i = 0; i < buttons; ++i) {
        s += "  TButton Btn" + std::to_string(i) + " {\n";
        if (i % 7 != 0)
            s += "    TabOrder = " + std::to_string(i % 5 == 0 ? buttons + i : (i * 31) % (buttons / 2)) + "\n";
        s += "  }\n";
    }
    return s + "  TGroupBox GroupBox1 {\n    TabOrder = 3\n"
               "    TButton Inner1 {\n      TabOrder = 1\n    }\n"
               "    TButton Inner2 {\n      TabOrder = 0\n    }\n  }\n}\n";
}

class WindowEnd : public ::testing::Test {
protected:
    std::unique_ptr<Form> build(int buttons)
    {
        return buildForm(parseDescription(crowdedText(buttons), "end.form"), testing::screenOf(metrics));
    }
    FakeMetrics metrics;
};

TEST_F(WindowEnd, AReorderedTabListAndMovedControlsGoWithTheWindow)
{
    auto form = build(500);
    auto* group = dynamic_cast<GroupBox*>(form->findComponent("GroupBox1"));
    auto* first = dynamic_cast<Button*>(form->findComponent("Btn0"));
    auto* inner = dynamic_cast<Button*>(form->findComponent("Inner1"));
    ASSERT_TRUE(group && first && inner);
    // The tab list is no longer in creation order.
    const auto& tabs = form->tabList();
    const auto& made = form->controls();
    ASSERT_EQ(tabs.size(), made.size());
    bool reordered = false;
    for (std::size_t i = 0; i < tabs.size(); ++i)
        reordered = reordered || tabs[i] != made[i];
    ASSERT_TRUE(reordered);
    // The first control made moves into the group box, which is made later
    // and so goes first; one made inside it moves out.
    first->setParent(group);
    inner->setParent(form.get());
    ASSERT_EQ(first->parent(), group);
    EXPECT_NO_FATAL_FAILURE(form.reset());
}

TEST_F(WindowEnd, LettingGoOfTheChildrenLeavesNoParentAndEmptyLists)
{
    auto form = build(20);
    auto* group = dynamic_cast<GroupBox*>(form->findComponent("GroupBox1"));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->controls().size(), 2u);
    const auto children = group->controls();

    group->releaseChildren();

    EXPECT_TRUE(group->controls().empty());
    EXPECT_TRUE(group->tabList().empty());
    for (const auto* c : children)
        EXPECT_EQ(c->parent(), nullptr) << c->name();
    // The rest of the window is untouched and still goes cleanly.
    EXPECT_EQ(group->parent(), form.get());
    EXPECT_EQ(form->controls().size(), 21u);
    EXPECT_EQ(form->controls().back(), group);
    form.reset();
}

}  // namespace
}  // namespace panel
