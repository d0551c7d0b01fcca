#pragma once

#include <cstdint>
#include <stop_token>

class HotkeyPoller;
class PadPoller;
class TickClock;

// One wake of the hotkey thread, apart from the thread so that tests can step
// it. It waits for a key event, for the game controllers' next read, or for
// the next look, whichever comes first, then takes the key events (the row
// hotkeys fire there), reads the controllers when they are due, and looks at
// the whole key state when a look is due. A look comes when a row whose keys
// stay down may fire again (no key event comes while keys stay down), at the
// start (keys held then count), and every kLookIntervalMs for a keyboard that
// gives no events (then that is how it is read).
class HotkeyCycle {
public:
    static constexpr uint32_t kLookIntervalMs = 100;
    // With no controller support and nothing held, the thread still wakes this
    // often; it has nothing to do then, so the figure only bounds the wait.
    static constexpr uint32_t kLongestWaitMs = 60000;

    // The first turn looks at once: keys held down at the start count.
    HotkeyCycle(HotkeyPoller& poller, PadPoller& pads, TickClock& clock);

    // One wait and what is due after it; false when a stop request ended the wait.
    bool run(const std::stop_token& stop = {});
    // How long the next wait may last at `now`.
    [[nodiscard]] uint32_t waitMs(uint32_t now) const;

private:
    HotkeyPoller& poller_;
    PadPoller& pads_;
    TickClock& clock_;
    bool lookPending_ = true;
    uint32_t lookAt_;
};
