#pragma once

#include <cstdint>

// Bits 0-1 of an entry's flags: what triggering the entry does.
enum class EntryKind : uint8_t {
    SetValue = 0, // writes the value typed into the value box
    Toggle = 1,   // switched on and off; kept in force while on
    Swap = 2,     // a patch swapped in, the replaced bytes saved in a backup slot
    Inert = 3,    // triggering it does nothing
};

// Bits 2-3 of an entry's flags: the entry's place in a group.
enum class GroupRole : uint8_t {
    Solo = 0,
    Head = 1,   // acts for every member with the same group id
    Member = 2, // not listed; acted upon through its head
    Loose = 3,  // acts like Solo, but the loader neither gives it a backup slot nor lets it close a swap group
};

inline constexpr uint32_t kIndirectFlag = 0x10;

enum class ValueType : uint8_t {
    Byte = 0,
    Word = 1,
    Dword = 2,
    Qword = 3,
    Float = 4,
    Double = 5,
    Text = 6,
    ByteString = 7,
};

enum class TextEncoding : uint8_t {
    Ansi = 0,
    Utf16 = 1,
    Oem = 2,
};

// Number of value bytes a memory transfer moves for the inline types 0 to 5;
// 0 for types 8 and up. Types 6 and 7 move their block's size instead.
[[nodiscard]] constexpr uint32_t inlineValueWidth(uint8_t valueType) {
    constexpr uint8_t widths[] = {1, 2, 4, 8, 4, 8};
    return valueType < 6 ? widths[valueType] : 0;
}

[[nodiscard]] constexpr bool holdsBytes(uint8_t valueType) {
    return valueType == static_cast<uint8_t>(ValueType::Text) ||
           valueType == static_cast<uint8_t>(ValueType::ByteString);
}

// A key of a hotkey: a DirectInput scan code (0 to 255), or one of the
// game-controller keys from kPadKeyFirst on (buttons, D-pad, triggers; bit i
// of the controller's state is key kPadKeyFirst + i, see input/GamePads.h).
using KeyCode = uint16_t;
inline constexpr KeyCode kPadKeyFirst = 0x100;
inline constexpr int kPadKeyCount = 16;
inline constexpr KeyCode kKeyCodeEnd = kPadKeyFirst + kPadKeyCount; // one past the last key code

[[nodiscard]] constexpr bool isPadKey(uint64_t code) {
    return code >= kPadKeyFirst && code < kKeyCodeEnd;
}

// A row's hotkey: up to seven keys that must all be down. No archive holds a
// binding: the author's come in the trainer extension, the player's in the
// kept bindings, both as lists of key codes.
struct HotkeyBinding {
    static constexpr int kMaxKeys = 7;
    uint8_t count = 0; // 0 = no hotkey
    KeyCode keys[kMaxKeys] = {};

    friend bool operator==(const HotkeyBinding&, const HotkeyBinding&) = default;
};

// Whether a binding holds a game-controller key (which only newer readers know).
[[nodiscard]] constexpr bool hasPadKey(const HotkeyBinding& binding) {
    for (int i = 0; i < binding.count && i < HotkeyBinding::kMaxKeys; ++i) {
        if (isPadKey(binding.keys[i])) {
            return true;
        }
    }
    return false;
}
