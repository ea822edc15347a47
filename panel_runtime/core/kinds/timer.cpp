/*
 * Keeps a timer's armed state in step with its interval, its enabled flag and its handler. The
 * three setters store their value and then go through updateTimer, the one place that arms or
 * disarms; tick() runs the handler. A service has to be installed before a timer first meets all
 * the conditions for arming, or the setter throws.
 */
#include "core/kinds/timer.h"

#include "core/failure.h"
#include "core/kinds/kinds.h"

namespace panel {

namespace {
// Not owned. Replacing it leaves timers that are already armed with the service that armed them.
TimerService* service = nullptr;
}  // namespace

void setTimerService(TimerService* s) { service = s; }

TimerService* timerService() { return service; }

// Disabling returns from updateTimer before the part that arms, so it cannot raise noTimers. If
// the timer is already disabled, it was disarmed at that time.
TTimer::~TTimer() { setEnabled(false); }

void TTimer::setInterval(std::uint32_t v)
{
    // An equal value leaves the running period undisturbed.
    if (v == interval_)
        return;
    interval_ = v;
    updateTimer();
}

void TTimer::setEnabled(bool v)
{
    if (v == enabled_)
        return;
    enabled_ = v;
    updateTimer();
}

void TTimer::setOnTimer(Handler h)
{
    onTimer_ = std::move(h);
    updateTimer();
}

void TTimer::updateTimer()
{
    if (armedBy_) {
        // Disarm through the service that armed, even if another has been
        // installed since.
        TimerService* s = armedBy_;
        // Cleared before the call, so armed() is already false during disarm and stays so if
        // arming fails below.
        armedBy_ = nullptr;
        s->disarm(*this);
    }
    if (interval_ == 0 || !enabled_ || !onTimer_)
        return;
    TimerService* s = timerService();
    if (!s || !s->arm(*this, interval_))
        throw failures::noTimers();
    // Set only after arm() succeeded, so a timer that was refused is never disarmed later.
    armedBy_ = s;
}

void TTimer::tick()
{
    // A copy, so that a handler that assigns OnTimer does not destroy the
    // function that is running.
    const Handler h = onTimer_;
    if (h)
        h(*this);
}

const KindInfo& timerKind()
{
    static const KindInfo kind = [] {
        KindInfo k;
        k.name = "TTimer";
        k.family = Family::NonVisual;
        k.create = [](Form* owner) { return std::make_unique<TTimer>(owner); };
        k.properties = {
            property("Interval", types::cardinal, fixed(1000), &TTimer::interval, &TTimer::setInterval),
            property("Enabled", types::boolean, fixed(1), &TTimer::enabled, &TTimer::setEnabled),
            // In code, setOnTimer binds one.
            eventSlot("OnTimer", [](const Component& c) { return bool(static_cast<const TTimer&>(c).onTimer()); }),
            property("Left", types::integer, fixed(0), &TTimer::designLeft, &TTimer::setDesignLeft),
            property("Top", types::integer, fixed(0), &TTimer::designTop, &TTimer::setDesignTop),
        };
        return k;
    }();
    return kind;
}

}  // namespace panel
