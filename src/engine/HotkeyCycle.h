#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>

class KeyboardPoller;
class TickClock;
class Trainer;

// One turn of the hotkey thread, apart from the thread so that tests can step
// it: a keyboard read (where the row hotkeys fire), then the enforcement pass
// when more than kEnforcePeriodMs have passed since it last ran, then the
// sensing pass when more than kSensePeriodMs have. Each period restarts at a
// fresh tick taken after its pass.
class HotkeyCycle {
public:
    static constexpr uint32_t kEnforcePeriodMs = 200;
    static constexpr uint32_t kSensePeriodMs = 700;
    static constexpr std::chrono::milliseconds kSleep{100}; // between two turns

    // Takes the start of both periods.
    HotkeyCycle(Trainer& trainer, KeyboardPoller& poller, TickClock& clock);

    // A stop requested on `stop` also ends a pass in progress between two rows.
    void run(const std::stop_token& stop = {});

private:
    Trainer& trainer_;
    KeyboardPoller& poller_;
    TickClock& clock_;
    uint32_t enforceStart_;
    uint32_t senseStart_;
};
