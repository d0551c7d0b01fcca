#pragma once

#include "model/EntryTypes.h"

#include <cstdint>
#include <optional>

// The keys down on a game controller: bit i is key kPadKeyFirst + i. The bits
// are XInput's button bits, with the two it leaves unused for the triggers:
//   0 D-pad up    1 D-pad down   2 D-pad left   3 D-pad right
//   4 Start       5 Back         6 left stick   7 right stick (clicks)
//   8 LB          9 RB          10 LT          11 RT (pressed past half way)
//  12 A          13 B           14 X           15 Y
using PadButtons = uint16_t;

// The game controllers as the hotkeys need them, in our own types: four
// slots, each with a controller or none.
class GamePads {
public:
    static constexpr int kSlots = 4;

    virtual ~GamePads() = default;
    // False when the system has no controller support (no XInput DLL): then no slot is ever read.
    [[nodiscard]] virtual bool available() const = 0;
    // The keys down on the controller in `slot` (0 to kSlots - 1); none when no controller is there.
    [[nodiscard]] virtual std::optional<PadButtons> read(int slot) = 0;
};
