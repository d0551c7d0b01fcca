/*
 * Reads the controllers' keys on two schedules, one for connected slots and a slower one for empty
 * slots. msUntilDue tells the driving thread how long it may sleep, and read then does the work,
 * noting the times and the connected slots that the next msUntilDue goes by.
 */
#include "input/PadPoller.h"

#include "common/TickClock.h"

#include <algorithm>

namespace {

// Unsigned subtraction stays right when the tick count wraps: since 0xFFFFFFFE and now 3 give 5 ms
// elapsed, so an interval of 10 leaves 5.
uint32_t remaining(uint32_t interval, uint32_t since, uint32_t now) {
    const uint32_t elapsed = now - since;
    return elapsed >= interval ? 0 : interval - elapsed;
}

} // namespace

std::optional<uint32_t> PadPoller::msUntilDue(uint32_t now) const {
    if (!pads_.available()) {
        return std::nullopt;
    }
    if (!searched_) {
        return 0;
    }
    const uint32_t search = remaining(kSearchIntervalMs, lastSearch_, now);
    return connected_ != 0 ? std::min(search, remaining(kReadIntervalMs, lastRead_, now)) : search;
}

PadButtons PadPoller::read(uint32_t now) {
    if (!pads_.available()) {
        return 0;
    }
    // An empty slot is costly to ask on some systems (the driver looks for a
    // device each time): only every kSearchIntervalMs.
    const bool search = !searched_ || moreThan(kSearchIntervalMs - 1, lastSearch_, now);
    if (search) {
        searched_ = true;
        lastSearch_ = now;
    }
    lastRead_ = now;
    PadButtons down = 0;
    for (int slot = 0; slot < GamePads::kSlots; ++slot) {
        const auto bit = static_cast<uint8_t>(1u << slot);
        if ((connected_ & bit) == 0 && !search) {
            continue;
        }
        if (const auto buttons = pads_.read(slot)) {
            connected_ |= bit;
            down |= *buttons;
        } else {
            connected_ &= static_cast<uint8_t>(~bit);
        }
    }
    return down;
}
