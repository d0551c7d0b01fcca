#include "input/linux/NativeKeyCodes.h"

#include <array>
#include <iterator>

namespace {

struct Pair {
    uint16_t evdev;
    uint8_t scanCode;
};

// Keys whose evdev code is not their scan code: the keys that PC keyboards
// send with the E0 prefix (scan code 0x80 + the second byte). From ESC (1) to
// NUM. (83), and F11 and F12, evdev's codes are set 1's scan codes themselves.
constexpr Pair kExtended[] = {
    {96, 0x9C},  // KEY_KPENTER      NUMENTER
    {97, 0x9D},  // KEY_RIGHTCTRL    RCTRL
    {98, 0xB5},  // KEY_KPSLASH      NUM/
    {99, 0xB7},  // KEY_SYSRQ        SYSRQ (Print Screen)
    {100, 0xB8}, // KEY_RIGHTALT     RALT
    {102, 0xC7}, // KEY_HOME
    {103, 0xC8}, // KEY_UP
    {104, 0xC9}, // KEY_PAGEUP
    {105, 0xCB}, // KEY_LEFT
    {106, 0xCD}, // KEY_RIGHT
    {107, 0xCF}, // KEY_END
    {108, 0xD0}, // KEY_DOWN
    {109, 0xD1}, // KEY_PAGEDOWN
    {110, 0xD2}, // KEY_INSERT
    {111, 0xD3}, // KEY_DELETE
    {113, 0xA0}, // KEY_MUTE
    {114, 0xAE}, // KEY_VOLUMEDOWN
    {115, 0xB0}, // KEY_VOLUMEUP
    {116, 0xDE}, // KEY_POWER
    {119, 0xC5}, // KEY_PAUSE (E1 1D 45, which DirectInput gives as 0xC5)
    {125, 0xDB}, // KEY_LEFTMETA     LWIN
    {126, 0xDC}, // KEY_RIGHTMETA    RWIN
    {127, 0xDD}, // KEY_COMPOSE      APP (the menu key)
    {128, 0xE8}, // KEY_STOP         WEBSTOP
    {140, 0xA1}, // KEY_CALC
    {142, 0xDF}, // KEY_SLEEP
    {143, 0xE3}, // KEY_WAKEUP
    {155, 0xEC}, // KEY_MAIL
    {156, 0xE6}, // KEY_BOOKMARKS    WEBFAVOR
    {157, 0xEB}, // KEY_COMPUTER     MYCOMP
    {158, 0xEA}, // KEY_BACK         WEBBACK
    {159, 0xE9}, // KEY_FORWARD      WEBFW
    {163, 0x99}, // KEY_NEXTSONG     NEXTTRK
    {164, 0xA2}, // KEY_PLAYPAUSE
    {165, 0x90}, // KEY_PREVIOUSSONG PREVTRK
    {166, 0xA4}, // KEY_STOPCD       MEDIASTOP
    {172, 0xB2}, // KEY_HOMEPAGE     WEBHOME
    {173, 0xE7}, // KEY_REFRESH      WEBREFR
    {217, 0xE5}, // KEY_SEARCH       WEBSEARCH
    {226, 0xED}, // KEY_MEDIA        MEDIASEL
};

constexpr uint16_t kEvdevEnd = 256; // every code above is past the keyboard's

struct Tables {
    std::array<uint8_t, kEvdevEnd> scanOfEvdev{};  // 0: none
    std::array<uint16_t, 256> evdevOfScan{};       // 0: none
};

constexpr Tables build() {
    Tables tables;
    const auto add = [&](uint16_t evdev, uint8_t scanCode) {
        tables.scanOfEvdev[evdev] = scanCode;
        tables.evdevOfScan[scanCode] = evdev;
    };
    for (uint16_t code = 1; code <= 83; ++code) {
        add(code, static_cast<uint8_t>(code));
    }
    add(86, 0x56); // KEY_102ND: the key beside the left shift of ISO keyboards (DIK_OEM_102)
    add(87, 0x57); // F11
    add(88, 0x58); // F12
    for (const Pair& pair : kExtended) {
        add(pair.evdev, pair.scanCode);
    }
    return tables;
}

constexpr Tables kTables = build();

// Each code appears once on each side: the two directions agree.
constexpr bool oneToOne() {
    for (uint16_t evdev = 0; evdev < kEvdevEnd; ++evdev) {
        const uint8_t scanCode = kTables.scanOfEvdev[evdev];
        if (scanCode != 0 && kTables.evdevOfScan[scanCode] != evdev) {
            return false;
        }
    }
    return true;
}
static_assert(oneToOne());

} // namespace

std::optional<uint8_t> scanCodeOfEvdev(uint32_t code) {
    if (code >= kEvdevEnd || kTables.scanOfEvdev[code] == 0) {
        return std::nullopt;
    }
    return kTables.scanOfEvdev[code];
}

std::optional<uint16_t> evdevOfScanCode(uint8_t scanCode) {
    if (kTables.evdevOfScan[scanCode] == 0) {
        return std::nullopt;
    }
    return kTables.evdevOfScan[scanCode];
}

std::optional<uint8_t> scanCodeOfXKeycode(uint32_t keycode) {
    if (keycode < kXKeycodeOffset) {
        return std::nullopt;
    }
    return scanCodeOfEvdev(keycode - kXKeycodeOffset);
}
