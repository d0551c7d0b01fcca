#pragma once

#include "model/EntryTypes.h"

#include <cstdint>
#include <optional>
#include <string>

// Cheat tables store hotkeys as Windows virtual-key codes; a trainer binds
// DirectInput scan codes, which name a key by its place on the keyboard, and
// its own codes of a game controller's keys. The key code of the key that a
// virtual-key code stands for on a US layout (VK_OEM_1 is the key right of L),
// or of the controller's key (XInput's VK_PAD_A 0x5800 ... and Windows'
// VK_GAMEPAD_A 0xC3 ... both name them), or none: mouse buttons, keys the
// trainer's key table does not name (F13 and up, IME keys, the sticks' directions).
[[nodiscard]] std::optional<KeyCode> keyCodeOfVirtualKey(uint32_t virtualKey);

// "a mouse button" or "a key without a name in the trainer's key table", for
// the line that says why a hotkey is left out.
[[nodiscard]] std::string whyNoKeyCode(uint32_t virtualKey);
