#pragma once

#include <cstdint>
#include <optional>

// Linux's key codes (evdev's, from <linux/input-event-codes.h>) as the
// runtime's key codes (DirectInput scan codes, input/KeyNames), and back, so
// that a key has one name and one binding on both systems. Every key that
// KeyNames names has its evdev code here.

// X keycodes are evdev's plus 8 on the X servers of today: Xorg's evdev and
// libinput drivers, Xwayland (and so gamescope) and Xvfb all use XKB's evdev keycodes.
inline constexpr uint32_t kXKeycodeOffset = 8;

// The scan code of an evdev key code; none for keys the runtime has no code for
// (buttons of mice and controllers among them).
[[nodiscard]] std::optional<uint8_t> scanCodeOfEvdev(uint32_t code);
// The evdev key code of a scan code; none for a scan code no Linux key gives.
[[nodiscard]] std::optional<uint16_t> evdevOfScanCode(uint8_t scanCode);
// The scan code of an X keycode (evdev + 8).
[[nodiscard]] std::optional<uint8_t> scanCodeOfXKeycode(uint32_t keycode);
