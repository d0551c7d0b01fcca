/*
 * Runs the two periodic passes when due and returns the wait until the nearer one, for the caller
 * to sleep.
 */
#include "engine/PassSchedule.h"

#include "common/TickClock.h"
#include "model/Trainer.h"

#include <algorithm>

namespace {

// Milliseconds until more than `period` will have passed since `since`.
uint32_t dueIn(uint32_t period, uint32_t since, uint32_t now) {
    const uint32_t elapsed = now - since;
    // The extra 1 matches the strict comparison in moreThan: with period 200 and 150 elapsed, 51
    // ms remain, since at exactly 200 nothing is due.
    return elapsed > period ? 0 : period + 1 - elapsed;
}

} // namespace

PassSchedule::PassSchedule(Trainer& trainer, TickClock& clock)
    : trainer_(trainer), clock_(clock), enforceStart_(clock.now()), senseStart_(clock.now()) {}

std::chrono::milliseconds PassSchedule::run(const std::stop_token& stop) {
    if (moreThan(kEnforcePeriodMs, enforceStart_, clock_.now())) {
        trainer_.enforceActiveEntries(stop);
        // Not reached if the pass throws, so the pass stays due.
        enforceStart_ = clock_.now();
    }
    if (moreThan(kSensePeriodMs, senseStart_, clock_.now())) {
        trainer_.senseEntries(stop);
        senseStart_ = clock_.now();
    }
    const uint32_t now = clock_.now();
    return std::chrono::milliseconds(
        std::min(dueIn(kEnforcePeriodMs, enforceStart_, now), dueIn(kSensePeriodMs, senseStart_, now)));
}
