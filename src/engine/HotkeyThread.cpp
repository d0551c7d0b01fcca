#include "engine/HotkeyThread.h"

#include "common/TickClock.h"
#include "engine/HotkeyCycle.h"
#include "common/ThreadName.h"

HotkeyThread::HotkeyThread(Trainer& trainer, KeyboardPoller& poller, TickClock& clock)
    : trainer_(trainer), poller_(poller), clock_(clock),
      thread_([this](std::stop_token stop) { body(std::move(stop)); }) {}

void HotkeyThread::body(std::stop_token stop) {
    nameCurrentThread("hotkeys");
    try {
        HotkeyCycle cycle(trainer_, poller_, clock_);
        while (!stop.stop_requested()) {
            try {
                cycle.run(stop);
            } catch (...) {
                // Only memory running out throws here; this turn is lost, the next one tries again.
            }
            if (!clock_.sleep(HotkeyCycle::kSleep, stop)) {
                return;
            }
        }
    } catch (...) {
        // Nothing may leave a thread's entry point.
    }
}
