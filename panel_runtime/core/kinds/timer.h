// The timer kind: a non-visual component that runs its OnTimer handler once
// per period on the user-interface thread while it is armed.
#pragma once

#include "core/component.h"

#include <cstdint>
#include <functional>

namespace panel {

class TTimer;

// Where a timer gets its system timer from. The platform layer provides
// one; the core only asks. A service must outlive every timer it armed.
class TimerService {
public:
    virtual ~TimerService() = default;
    // Starts a periodic system timer that calls timer.tick() every `ms`
    // milliseconds; false when no timer can be had.
    virtual bool arm(TTimer& timer, std::uint32_t ms) = 0;
    // Stops the system timer of a timer that it armed.
    virtual void disarm(TTimer& timer) = 0;
};

// The process's timer service. Without one, arming fails.
void setTimerService(TimerService* service);
TimerService* timerService();

class TTimer : public Component {
public:
    using Handler = std::function<void(TTimer&)>;

    explicit TTimer(Form* owner) : Component(owner) {}
    // Sets Enabled False, which disarms.
    ~TTimer() override;

    // A change of Interval or Enabled, and every assignment of OnTimer,
    // disarms and then arms again by the rule of armed(), so the period
    // starts anew. Arming that fails throws failures::noTimers; the new
    // value is kept and the timer stays disarmed.
    std::uint32_t interval() const { return interval_; }
    void setInterval(std::uint32_t v);
    bool enabled() const { return enabled_; }
    void setEnabled(bool v);
    const Handler& onTimer() const { return onTimer_; }
    void setOnTimer(Handler h);

    // Armed exactly when Interval is not 0, Enabled is True and OnTimer is
    // bound (and the service gave a timer).
    bool armed() const { return armedBy_ != nullptr; }

    // One period has passed: runs OnTimer. A failure of the handler passes
    // to the caller, the service, which shows it in the error box.
    void tick();

    // Where the component stood on the design surface; no effect at run time.
    int designLeft() const { return designLeft_; }
    void setDesignLeft(int v) { designLeft_ = v; }
    int designTop() const { return designTop_; }
    void setDesignTop(int v) { designTop_ = v; }

private:
    void updateTimer();

    std::uint32_t interval_ = 1000;
    bool enabled_ = true;
    Handler onTimer_;
    TimerService* armedBy_ = nullptr;
    int designLeft_ = 0;
    int designTop_ = 0;
};

}  // namespace panel
