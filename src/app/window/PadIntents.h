#pragma once

#include "input/GamePads.h"

#include <cstdint>
#include <vector>

// What a player means by the controller's buttons in the window (or by the
// keys that stand for them): move, press, go back, open the hotkey dialog,
// erase a character of the value box.
enum class WindowIntent : uint8_t { Up, Down, Left, Right, Press, Back, Hotkey, Erase };

// Turns the controller's buttons, read again and again, into intents. The
// D-pad moves when it goes down and again while it is held (kRepeatDelayMs,
// then every kRepeatIntervalMs), so a long list scrolls. The other buttons act
// when they come up, and only when no other button went down while they were
// held: a chord (PAD_LB+PAD_A, a row's hotkey) is never taken for navigation.
// Times are tick counts in milliseconds; used by one thread.
class PadIntents {
public:
    static constexpr uint32_t kRepeatDelayMs = 400;
    static constexpr uint32_t kRepeatIntervalMs = 120;

    // The intents of the buttons now down, `down`, at `now`.
    [[nodiscard]] std::vector<WindowIntent> next(PadButtons down, uint32_t now);
    // Every button held now acts no more until it has come up and gone down
    // again: after a capture run, whose chord the player is still holding.
    void forgetHeld();

private:
    PadButtons down_ = 0;
    PadButtons spoiled_ = 0; // held buttons that must not act when they come up
    PadButtons dpadHeld_ = 0;
    uint32_t nextRepeat_ = 0;
};
