// The timer kind: when it holds a system timer, how it gives it back, and
// that the visitor panel's idle timer never asks for one.
#include "core/kinds/kinds.h"
#include "serial_panels_support.h"
#include "core/kinds/timer.h"

#include <gtest/gtest.h>

#include <map>

namespace panel {
namespace {

// Records every request; can be told to have no timer to give.
class FakeTimerService : public TimerService {
public:
    bool arm(TTimer& timer, std::uint32_t ms) override
    {
        // Logged before the refusal below, so a request that gets no timer still shows in the log.
        log.push_back("arm " + std::to_string(ms));
        if (exhausted)
            return false;
        active[&timer] = ms;
        return true;
    }
    void disarm(TTimer& timer) override
    {
        log.push_back("disarm");
        // erase returns how many entries went, so a second disarm, or one for a timer armed
        // through another service, gives 0 and fails the test.
        EXPECT_EQ(active.erase(&timer), 1u) << "disarmed a timer that was not armed";
    }

    // Hands over the log and leaves it empty, so the next check sees only the calls made since
    // this one.
    std::vector<std::string> takeLog() { return std::exchange(log, {}); }

    bool exhausted = false;
    std::vector<std::string> log;
    std::map<TTimer*, std::uint32_t> active;
};

using Log = std::vector<std::string>;

class TimerTest : public ::testing::Test {
protected:
    // The setting outlives a single test, so TearDown clears it before the fixture, and service
    // with it, is destroyed.
    void SetUp() override { setTimerService(&service); }
    void TearDown() override { setTimerService(nullptr); }

    static std::unique_ptr<TTimer> makeTimer()
    {
        // Made without an owner, so the returned pointer alone keeps the timer. The unchecked cast
        // relies on timerKind making a TTimer.
        auto c = timerKind().make(nullptr);
        return std::unique_ptr<TTimer>(static_cast<TTimer*>(c.release()));
    }
    static void noop(TTimer&) {}

    FakeTimerService service;
};

TEST_F(TimerTest, ConstructionValuesAreRegisteredDefaults)
{
    auto t = makeTimer();
    EXPECT_EQ(t->interval(), 1000u);
    EXPECT_TRUE(t->enabled());
    EXPECT_FALSE(t->onTimer());
    EXPECT_FALSE(t->armed());
    EXPECT_TRUE(service.log.empty()) << "construction asks for no timer";
    const KindInfo& k = timerKind();
    EXPECT_EQ(k.family, Family::NonVisual);
    EXPECT_EQ(k.find("Interval")->type, &types::cardinal);
    EXPECT_EQ(k.find("Interval")->defaultValue(*t), Typed{std::int64_t{1000}});
    EXPECT_EQ(k.find("Enabled")->defaultValue(*t), Typed{std::int64_t{1}});
    EXPECT_EQ(k.find("OnTimer")->type, &types::handler);
    EXPECT_EQ(k.find("OnTimer")->get(*t), Typed{std::int64_t{0}});
}

TEST_F(TimerTest, ArmedExactlyWithIntervalEnabledAndHandler)
{
    struct Row {
        std::uint32_t interval;
        bool enabled;
        bool bound;
        bool armed;
    };
    // The first eight rows combine zero or non-zero interval, enabled or not, and bound or not;
    // just one of them arms. The last two rows are the ends of the non-zero range.
    const std::vector<Row> rows = {
        {1000, true, true, true},    {1000, true, false, false},  {1000, false, true, false},
        {1000, false, false, false}, {0, true, true, false},      {0, true, false, false},
        {0, false, true, false},     {0, false, false, false},    {1, true, true, true},
        {0xFFFFFFFFu, true, true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.interval << " " << r.enabled << " " << r.bound);
        auto t = makeTimer();
        t->setInterval(r.interval);
        t->setEnabled(r.enabled);
        // The handler comes last: until then the timer cannot arm, so the service sees at most one
        // request, with the final interval.
        if (r.bound)
            t->setOnTimer(noop);
        EXPECT_EQ(t->armed(), r.armed);
        if (r.armed) {
            // ASSERT, because operator[] on the next line would insert an entry for a timer that
            // is missing.
            ASSERT_EQ(service.active.count(t.get()), 1u);
            EXPECT_EQ(service.active[t.get()], r.interval);
        } else {
            EXPECT_EQ(service.active.count(t.get()), 0u);
        }
        t.reset();
        EXPECT_TRUE(service.active.empty());
        service.log.clear();
    }
}

TEST_F(TimerTest, EveryChangeDisarmsAndArmsAgain)
{
    auto t = makeTimer();
    t->setOnTimer(noop);
    EXPECT_EQ(service.takeLog(), (Log{"arm 1000"}));

    t->setInterval(500);
    EXPECT_EQ(service.takeLog(), (Log{"disarm", "arm 500"})) << "the period starts anew";
    t->setInterval(500);
    t->setEnabled(true);
    EXPECT_EQ(service.takeLog(), Log{}) << "restating a value changes nothing";

    t->setOnTimer(noop);
    EXPECT_EQ(service.takeLog(), (Log{"disarm", "arm 500"})) << "every assignment of the handler counts";

    t->setEnabled(false);
    EXPECT_EQ(service.takeLog(), (Log{"disarm"}));
    // The interval is kept while the timer is disabled, and 250 is what it arms with once enabled
    // again.
    t->setInterval(250);
    EXPECT_EQ(service.takeLog(), Log{}) << "nothing to disarm, nothing to arm";
    t->setEnabled(true);
    EXPECT_EQ(service.takeLog(), (Log{"arm 250"}));

    // Zero only gives the timer back. The handler and Enabled stay, so a non-zero interval is
    // enough to arm again.
    t->setInterval(0);
    EXPECT_EQ(service.takeLog(), (Log{"disarm"}));
    t->setInterval(10);
    EXPECT_EQ(service.takeLog(), (Log{"arm 10"}));

    t->setOnTimer(nullptr);
    EXPECT_EQ(service.takeLog(), (Log{"disarm"}));
    EXPECT_FALSE(t->armed());
}

TEST_F(TimerTest, ArmingThatFailsRaisesNotEnoughTimers)
{
    // Runs one change that must fail to arm, then checks the failure and that the timer is left
    // unarmed. An exception of another type is not caught here and fails the test.
    auto expectNoTimers = [](TTimer& t, auto change) {
        try {
            change(t);
            ADD_FAILURE() << "arming succeeded";
        } catch (const Failure& f) {
            EXPECT_EQ(f.kind(), "EOutOfResources");
            EXPECT_EQ(f.message(), "Not enough timers available");
        }
        EXPECT_FALSE(t.armed());
    };

    auto t = makeTimer();
    service.exhausted = true;
    // The new value is kept although arming fails, so the change outlives the exception.
    expectNoTimers(*t, [](TTimer& x) { x.setOnTimer(noop); });
    EXPECT_TRUE(t->onTimer()) << "the handler is kept";
    expectNoTimers(*t, [](TTimer& x) { x.setInterval(20); });
    EXPECT_EQ(t->interval(), 20u) << "the interval is kept";

    // Once a timer can be had, the next change arms.
    service.exhausted = false;
    // The value must differ from 20, since restating an interval does not try to arm.
    t->setInterval(30);
    EXPECT_TRUE(t->armed());

    // Without any service there is no timer to be had.
    setTimerService(nullptr);
    auto u = makeTimer();
    expectNoTimers(*u, [](TTimer& x) { x.setOnTimer(noop); });
    setTimerService(&service);
}

TEST_F(TimerTest, DestructionDisarmsThroughTheServiceThatArmed)
{
    auto t = makeTimer();
    t->setOnTimer(noop);
    // later has no record of t, so a disarm sent to it would fail its own check as well as show in
    // its log.
    FakeTimerService later;
    setTimerService(&later);
    t.reset();
    EXPECT_EQ(service.takeLog(), (Log{"arm 1000", "disarm"}));
    EXPECT_TRUE(service.active.empty());
    EXPECT_TRUE(later.log.empty());

    // A timer that never armed gives nothing back.
    auto idle = makeTimer();
    idle.reset();
    EXPECT_TRUE(later.log.empty());
}

TEST_F(TimerTest, TickRunsTheHandlerAndLetsItsFailurePass)
{
    auto t = makeTimer();
    int ticks = 0;
    t->setOnTimer([&](TTimer&) { ++ticks; });
    t->tick();
    t->tick();
    EXPECT_EQ(ticks, 2);

    // A handler may replace itself while it runs.
    int replaced = 0;
    // The first tick runs the outer handler, which only installs the inner one; the second tick
    // runs that, so replaced is 1 and not 2.
    t->setOnTimer([&](TTimer& self) { self.setOnTimer([&](TTimer&) { ++replaced; }); });
    t->tick();
    t->tick();
    EXPECT_EQ(replaced, 1);

    t->setOnTimer([](TTimer&) { throw Failure(FailureKind::ConvertError, "bad count"); });
    EXPECT_THROW(t->tick(), Failure) << "the service reports it";
    // A failing handler does not stop the timer: it stays armed for the next tick.
    EXPECT_TRUE(t->armed());
}

TEST_F(TimerTest, StoredSettings)
{
    struct Case {
        const char* path;
        Value value;
        const char* message;  // empty: loads
    };
    // Interval takes the whole unsigned 32-bit range, so -1 and 4294967296 are one step outside
    // either end. Enabled takes the name False but refuses the number 1, though its default is
    // held as 1.
    const std::vector<Case> cases = {
        {"Interval", std::int64_t{0}, ""},
        {"Interval", std::int64_t{4294967295}, ""},
        {"Enabled", Identifier{"False"}, ""},
        {"Interval", std::int64_t{-1}, "Error reading Timer_waktu.Interval: Invalid property value"},
        {"Interval", std::int64_t{4294967296}, "Error reading Timer_waktu.Interval: Invalid property value"},
        {"OnTimer", Identifier{"Timer_waktuTimer"}, "Error reading Timer_waktu.OnTimer: Invalid property value"},
        {"Enabled", std::int64_t{1}, "Error reading Timer_waktu.Enabled: Invalid property value"},
    };
    serial_test::PanelMetrics metrics;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        // Read anew for each row, as store changes the tree.
        Node root = serial_test::readPanel("visitor_panel");
        serial_test::store(*serial_test::findNode(root, "Timer_waktu"), k.path, k.value);
        try {
            auto form = serial_test::build(root, metrics);
            // Fails a row that loads though a message was expected; the comparison in the catch
            // does the same for a row that fails though it should load.
            EXPECT_STREQ(k.message, "");
            const auto* t = static_cast<const TTimer*>(form->findComponent("Timer_waktu"));
            const PropertyInfo* p = timerKind().find(k.path);
            EXPECT_EQ(p->type->write(p->get(*t)), k.value);
            EXPECT_FALSE(t->armed());
        } catch (const Failure& f) {
            EXPECT_EQ(f.message(), k.message);
        }
    }
    EXPECT_TRUE(service.log.empty());
}

TEST_F(TimerTest, VisitorPanelTimerIsNeverArmed)
{
    serial_test::PanelMetrics metrics;
    const Node root = serial_test::readPanel("visitor_panel");
    const Node* node = serial_test::findNode(root, "Timer_waktu");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->kind, "TTimer");
    ASSERT_EQ(node->assignments.size(), 2u) << "only its design position is stored";
    EXPECT_EQ(node->assignments[0].path, "Left");
    EXPECT_EQ(node->assignments[1].path, "Top");

    auto form = serial_test::build(root, metrics);
    auto* t = dynamic_cast<TTimer*>(form->findComponent("Timer_waktu"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->owner(), form.get());
    EXPECT_EQ(t->interval(), 1000u);
    EXPECT_TRUE(t->enabled());
    // The missing handler is what keeps the timer unarmed; its interval and Enabled would allow
    // it.
    EXPECT_FALSE(t->onTimer());
    EXPECT_FALSE(t->armed());
    EXPECT_EQ(t->designLeft(), 208);
    EXPECT_EQ(t->designTop(), 88);
    // Destroying the form destroys the timer it owns, so t must not be used from here on, and the
    // empty log covers the destruction too.
    form.reset();
    EXPECT_TRUE(service.log.empty()) << "no timer asked for from start to end";
}

}  // namespace
}  // namespace panel
