#include "engine/HotkeyThread.h"

#include "common/ThreadName.h"
#include "common/TickClock.h"
#include "engine/HotkeyCycle.h"

#include <chrono>

HotkeyThread::HotkeyThread(HotkeyPoller& poller, PadPoller& pads, TickClock& clock)
    : poller_(poller), pads_(pads), clock_(clock), thread_([this](std::stop_token stop) { body(std::move(stop)); }) {}

void HotkeyThread::body(std::stop_token stop) {
    nameCurrentThread("hotkeys");
    try {
        HotkeyCycle cycle(poller_, pads_, clock_);
        while (!stop.stop_requested()) {
            try {
                if (!cycle.run(stop)) {
                    return;
                }
            } catch (...) {
                // Only memory running out throws here; this turn is lost. A short
                // pause keeps a failure that repeats from taking a core.
                if (!clock_.sleep(std::chrono::milliseconds(HotkeyCycle::kLookIntervalMs), stop)) {
                    return;
                }
            }
        }
    } catch (...) {
        // Nothing may leave a thread's entry point.
    }
}
