#pragma once

#include "input/GamePads.h"

#include <cstdint>
#include <optional>

// Reads the game controllers on a schedule that costs nothing without one:
// a connected controller is read every kReadIntervalMs (XInput has no events
// to wait for); the empty slots are looked at once at the start and then every
// kSearchIntervalMs, which also finds a controller plugged in again. A
// controller that stops answering is taken as unplugged: its keys are up.
// The keys of all connected controllers count together, so any pad works.
// Used by one thread at a time; times are tick counts (TickClock).
class PadPoller {
public:
    static constexpr uint32_t kReadIntervalMs = 10;
    static constexpr uint32_t kSearchIntervalMs = 2000;

    explicit PadPoller(GamePads& pads) : pads_(pads) {}

    // Milliseconds until read() has work to do (0: now); none when the system
    // has no controller support, so that nothing ever needs to wake for it.
    [[nodiscard]] std::optional<uint32_t> msUntilDue(uint32_t now) const;
    // Reads the connected controllers and, when it is time, the empty slots;
    // the keys down on all of them.
    [[nodiscard]] PadButtons read(uint32_t now);

    [[nodiscard]] bool anyConnected() const { return connected_ != 0; }

private:
    GamePads& pads_;
    bool searched_ = false; // the first read looks at every slot
    uint32_t lastSearch_ = 0;
    uint32_t lastRead_ = 0;
    uint8_t connected_ = 0; // bit per slot
};
