#include "engine/PassesThread.h"

#include "common/ThreadName.h"
#include "common/TickClock.h"
#include "engine/PassSchedule.h"

PassesThread::PassesThread(Trainer& trainer, TickClock& clock)
    : trainer_(trainer), clock_(clock), thread_([this](std::stop_token stop) { body(std::move(stop)); }) {}

void PassesThread::body(std::stop_token stop) {
    nameCurrentThread("passes");
    try {
        PassSchedule schedule(trainer_, clock_);
        while (!stop.stop_requested()) {
            // Only memory running out throws here; the passes are tried again a period later.
            std::chrono::milliseconds wait(PassSchedule::kEnforcePeriodMs);
            try {
                wait = schedule.run(stop);
            } catch (...) {
            }
            if (!clock_.sleep(wait, stop)) {
                return;
            }
        }
    } catch (...) {
        // Nothing may leave a thread's entry point.
    }
}
