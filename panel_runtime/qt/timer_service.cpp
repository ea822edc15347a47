#include "qt/timer_service.h"

#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <new>

namespace panel {

QtTimerService::~QtTimerService()
{
    for (const auto& [id, timer] : timers_)
        killTimer(id);
}

bool QtTimerService::arm(TTimer& timer, std::uint32_t ms)
{
    disarm(timer);
    // Qt takes a signed period; a longer one is held at the longest, as the
    // system's own timers do.
    const int period = static_cast<int>(std::min<std::uint32_t>(ms, INT_MAX));
    const int id = startTimer(period);
    if (id == 0)
        return false;
    timers_[id] = &timer;
    return true;
}

void QtTimerService::disarm(TTimer& timer)
{
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (it->second == &timer) {
            killTimer(it->first);
            timers_.erase(it);
            return;
        }
}

void QtTimerService::timerEvent(QTimerEvent* event)
{
    const auto it = timers_.find(event->timerId());
    if (it == timers_.end())
        return;  // disarmed while its event was on its way
    TTimer* timer = it->second;
    // The handler may disarm, re-arm or destroy its timer; nothing of the
    // table is held across the call.
    try {
        timer->tick();
    } catch (const std::exception& e) {
        report(failures::fromException(e));
    }
}

void QtTimerService::report(const Failure& f)
{
    if (onFailure)
        onFailure(f);
}

}  // namespace panel
