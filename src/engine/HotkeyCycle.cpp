#include "engine/HotkeyCycle.h"

#include "common/TickClock.h"
#include "input/KeyboardPoller.h"
#include "model/Trainer.h"

HotkeyCycle::HotkeyCycle(Trainer& trainer, KeyboardPoller& poller, TickClock& clock)
    : trainer_(trainer), poller_(poller), clock_(clock), enforceStart_(clock.now()), senseStart_(clock.now()) {}

void HotkeyCycle::run(const std::stop_token& stop) {
    // A poller that failed to open reads nothing, but the passes go on.
    poller_.update();
    if (moreThan(kEnforcePeriodMs, enforceStart_, clock_.now())) {
        trainer_.enforceActiveEntries(stop);
        enforceStart_ = clock_.now();
    }
    if (moreThan(kSensePeriodMs, senseStart_, clock_.now())) {
        trainer_.senseEntries(stop);
        senseStart_ = clock_.now();
    }
}
