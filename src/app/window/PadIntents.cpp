#include "app/window/PadIntents.h"

namespace {

// Bits of PadButtons (input/GamePads.h).
constexpr PadButtons bit(int index) {
    return static_cast<PadButtons>(1u << index);
}
constexpr PadButtons kDpadUp = bit(0);
constexpr PadButtons kDpadDown = bit(1);
constexpr PadButtons kDpadLeft = bit(2);
constexpr PadButtons kDpadRight = bit(3);
constexpr PadButtons kDpad = kDpadUp | kDpadDown | kDpadLeft | kDpadRight;
constexpr PadButtons kLeftShoulder = bit(8);
constexpr PadButtons kRightShoulder = bit(9);
constexpr PadButtons kA = bit(12);
constexpr PadButtons kB = bit(13);
constexpr PadButtons kX = bit(14);

struct Tap {
    PadButtons button;
    WindowIntent intent;
};
constexpr Tap kTaps[] = {
    {kA, WindowIntent::Press},
    {kB, WindowIntent::Back},
    {kX, WindowIntent::Erase},
    {kLeftShoulder, WindowIntent::Hotkey},
    {kRightShoulder, WindowIntent::Hotkey},
};

void addMoves(PadButtons buttons, std::vector<WindowIntent>& out) {
    if ((buttons & kDpadUp) != 0) {
        out.push_back(WindowIntent::Up);
    }
    if ((buttons & kDpadDown) != 0) {
        out.push_back(WindowIntent::Down);
    }
    if ((buttons & kDpadLeft) != 0) {
        out.push_back(WindowIntent::Left);
    }
    if ((buttons & kDpadRight) != 0) {
        out.push_back(WindowIntent::Right);
    }
}

} // namespace

std::vector<WindowIntent> PadIntents::next(PadButtons down, uint32_t now) {
    std::vector<WindowIntent> intents;
    const PadButtons pressed = static_cast<PadButtons>(down & ~down_);
    const PadButtons released = static_cast<PadButtons>(down_ & ~down);

    // A button going down spoils the taps of every other button held with it.
    if (pressed != 0) {
        spoiled_ = static_cast<PadButtons>(spoiled_ | (down_ & ~kDpad));
        if ((pressed & (pressed - 1)) != 0) {
            spoiled_ = static_cast<PadButtons>(spoiled_ | (pressed & ~kDpad)); // several at once: a chord
        }
        if ((down & ~kDpad & ~pressed) != 0) {
            spoiled_ = static_cast<PadButtons>(spoiled_ | (pressed & ~kDpad));
        }
    }

    // The D-pad moves at once unless it belongs to a chord with another button.
    const PadButtons movesNow = static_cast<PadButtons>(pressed & kDpad & ~spoiled_);
    if ((down & ~kDpad) == 0) {
        addMoves(movesNow, intents);
    } else {
        spoiled_ = static_cast<PadButtons>(spoiled_ | (pressed & kDpad));
    }
    if (movesNow != 0 && (down & ~kDpad) == 0) {
        dpadHeld_ = movesNow;
        nextRepeat_ = now + kRepeatDelayMs;
    } else if ((down & dpadHeld_) != dpadHeld_ || (down & ~kDpad) != 0) {
        dpadHeld_ = 0;
    } else if (dpadHeld_ != 0 && static_cast<int32_t>(now - nextRepeat_) >= 0) {
        addMoves(dpadHeld_, intents);
        nextRepeat_ = now + kRepeatIntervalMs;
    }

    for (const Tap& tap : kTaps) {
        if ((released & tap.button) != 0 && (spoiled_ & tap.button) == 0) {
            intents.push_back(tap.intent);
        }
    }
    spoiled_ = static_cast<PadButtons>(spoiled_ & down);
    down_ = down;
    return intents;
}

void PadIntents::forgetHeld() {
    spoiled_ = static_cast<PadButtons>(spoiled_ | down_);
    dpadHeld_ = 0;
}
