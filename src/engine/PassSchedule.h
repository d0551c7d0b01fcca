#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>

class TickClock;
class Trainer;

// When the two periodic passes run, apart from their thread so that tests can
// step it: the enforcement pass when more than kEnforcePeriodMs have passed
// since it last ran (or since the schedule began), then the sensing pass when
// more than kSensePeriodMs have. Each period restarts at a fresh tick taken
// after its pass.
class PassSchedule {
public:
    static constexpr uint32_t kEnforcePeriodMs = 200;
    static constexpr uint32_t kSensePeriodMs = 700;

    // Takes the start of both periods.
    PassSchedule(Trainer& trainer, TickClock& clock);

    // Runs the passes that are due and returns how long to sleep until the
    // next one is. A stop requested on `stop` also ends a pass in progress
    // between two rows.
    std::chrono::milliseconds run(const std::stop_token& stop = {});

private:
    Trainer& trainer_;
    TickClock& clock_;
    uint32_t enforceStart_;
    uint32_t senseStart_;
};
