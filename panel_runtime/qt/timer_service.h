// The system timers of the timer kind, on Qt's event loop. A timer that is
// armed gets a Qt timer of this object; each timer event runs the timer's
// OnTimer on the user-interface thread. No panel arms a timer, so in the
// delivered programs this object never starts one.
#pragma once

#include "core/failure.h"
#include "core/kinds/timer.h"

#include <QObject>

#include <functional>
#include <unordered_map>

namespace panel {

class QtTimerService : public QObject, public TimerService {
public:
    explicit QtTimerService(QObject* parent = nullptr) : QObject(parent) {}
    // Must outlive every timer it armed (the application object owns it).
    ~QtTimerService() override;

    bool arm(TTimer& timer, std::uint32_t ms) override;
    void disarm(TTimer& timer) override;

    // Where a failure escaping OnTimer goes: the error box. The application
    // sets it; without it the failure is dropped, as nothing may leave a
    // Qt event handler by an exception.
    std::function<void(const Failure&)> onFailure;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void report(const Failure& f);

    std::unordered_map<int, TTimer*> timers_;  // Qt timer id -> timer
};

}  // namespace panel
