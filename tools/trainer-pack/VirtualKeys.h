#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Cheat tables store hotkeys as Windows virtual-key codes; a trainer binds
// DirectInput scan codes, which name a key by its place on the keyboard. The
// scan code of the key that a virtual-key code stands for on a US layout
// (VK_OEM_1 is the key right of L), or none: mouse buttons, keys the trainer's
// key table does not name (F13 and up, IME keys).
[[nodiscard]] std::optional<uint8_t> scanCodeOfVirtualKey(uint32_t virtualKey);

// "a mouse button" or "a key without a name in the trainer's key table", for
// the line that says why a hotkey is left out.
[[nodiscard]] std::string whyNoScanCode(uint32_t virtualKey);
