#include "trainer-pack/table/VirtualKeys.h"

#include <array>

namespace {

struct KeyPair {
    uint8_t virtualKey;
    uint8_t scanCode;
};

// The generic modifiers (VK_SHIFT, VK_CONTROL, VK_MENU) stand for either key;
// a binding names one, the left. VK_RETURN is both Enter keys: the main one.
constexpr KeyPair kPairs[] = {
    {0x08, 0x0E}, // VK_BACK: BACKSPACE
    {0x09, 0x0F}, // VK_TAB
    {0x0C, 0x4C}, // VK_CLEAR: NUM5 without Num Lock
    {0x0D, 0x1C}, // VK_RETURN: ENTER
    {0x10, 0x2A}, // VK_SHIFT: LSHIFT
    {0x11, 0x1D}, // VK_CONTROL: LCTRL
    {0x12, 0x38}, // VK_MENU: LALT
    {0x13, 0xC5}, // VK_PAUSE
    {0x14, 0x3A}, // VK_CAPITAL: CAPS
    {0x1B, 0x01}, // VK_ESCAPE: ESC
    {0x20, 0x39}, // VK_SPACE
    {0x21, 0xC9}, // VK_PRIOR: PGUP
    {0x22, 0xD1}, // VK_NEXT: PGDN
    {0x23, 0xCF}, // VK_END
    {0x24, 0xC7}, // VK_HOME
    {0x25, 0xCB}, // VK_LEFT
    {0x26, 0xC8}, // VK_UP
    {0x27, 0xCD}, // VK_RIGHT
    {0x28, 0xD0}, // VK_DOWN
    {0x2C, 0xB7}, // VK_SNAPSHOT: SYSRQ
    {0x2D, 0xD2}, // VK_INSERT: INS
    {0x2E, 0xD3}, // VK_DELETE: DEL
    {0x30, 0x0B}, {0x31, 0x02}, {0x32, 0x03}, {0x33, 0x04}, {0x34, 0x05}, // '0' to '4'
    {0x35, 0x06}, {0x36, 0x07}, {0x37, 0x08}, {0x38, 0x09}, {0x39, 0x0A}, // '5' to '9'
    {0x41, 0x1E}, {0x42, 0x30}, {0x43, 0x2E}, {0x44, 0x20}, {0x45, 0x12}, {0x46, 0x21}, {0x47, 0x22}, // A-G
    {0x48, 0x23}, {0x49, 0x17}, {0x4A, 0x24}, {0x4B, 0x25}, {0x4C, 0x26}, {0x4D, 0x32}, {0x4E, 0x31}, // H-N
    {0x4F, 0x18}, {0x50, 0x19}, {0x51, 0x10}, {0x52, 0x13}, {0x53, 0x1F}, {0x54, 0x14}, {0x55, 0x16}, // O-U
    {0x56, 0x2F}, {0x57, 0x11}, {0x58, 0x2D}, {0x59, 0x15}, {0x5A, 0x2C},                             // V-Z
    {0x5B, 0xDB}, // VK_LWIN
    {0x5C, 0xDC}, // VK_RWIN
    {0x5D, 0xDD}, // VK_APPS: APP
    {0x5F, 0xDF}, // VK_SLEEP
    {0x60, 0x52}, {0x61, 0x4F}, {0x62, 0x50}, {0x63, 0x51}, {0x64, 0x4B}, // VK_NUMPAD0 to 4
    {0x65, 0x4C}, {0x66, 0x4D}, {0x67, 0x47}, {0x68, 0x48}, {0x69, 0x49}, // VK_NUMPAD5 to 9
    {0x6A, 0x37}, // VK_MULTIPLY: NUM*
    {0x6B, 0x4E}, // VK_ADD: NUM+
    {0x6D, 0x4A}, // VK_SUBTRACT: NUM-
    {0x6E, 0x53}, // VK_DECIMAL: NUM.
    {0x6F, 0xB5}, // VK_DIVIDE: NUM/
    {0x70, 0x3B}, {0x71, 0x3C}, {0x72, 0x3D}, {0x73, 0x3E}, {0x74, 0x3F}, {0x75, 0x40}, // F1 to F6
    {0x76, 0x41}, {0x77, 0x42}, {0x78, 0x43}, {0x79, 0x44}, {0x7A, 0x57}, {0x7B, 0x58}, // F7 to F12
    {0x90, 0x45}, // VK_NUMLOCK: NUM
    {0x91, 0x46}, // VK_SCROLL
    {0xA0, 0x2A}, // VK_LSHIFT
    {0xA1, 0x36}, // VK_RSHIFT
    {0xA2, 0x1D}, // VK_LCONTROL
    {0xA3, 0x9D}, // VK_RCONTROL
    {0xA4, 0x38}, // VK_LMENU: LALT
    {0xA5, 0xB8}, // VK_RMENU: RALT
    {0xA6, 0xEA}, // VK_BROWSER_BACK: WEBBACK
    {0xA7, 0xE9}, // VK_BROWSER_FORWARD: WEBFW
    {0xA8, 0xE7}, // VK_BROWSER_REFRESH: WEBREFR
    {0xA9, 0xE8}, // VK_BROWSER_STOP: WEBSTOP
    {0xAA, 0xE5}, // VK_BROWSER_SEARCH: WEBSEARCH
    {0xAB, 0xE6}, // VK_BROWSER_FAVORITES: WEBFAVOR
    {0xAC, 0xB2}, // VK_BROWSER_HOME: WEBHOME
    {0xAD, 0xA0}, // VK_VOLUME_MUTE: MUTE
    {0xAE, 0xAE}, // VK_VOLUME_DOWN: VOLUME-
    {0xAF, 0xB0}, // VK_VOLUME_UP: VOLUME+
    {0xB0, 0x99}, // VK_MEDIA_NEXT_TRACK: NEXTTRK
    {0xB1, 0x90}, // VK_MEDIA_PREV_TRACK: PREVTRK
    {0xB2, 0xA4}, // VK_MEDIA_STOP: MEDIASTOP
    {0xB3, 0xA2}, // VK_MEDIA_PLAY_PAUSE: PLAYPAUSE
    {0xB4, 0xEC}, // VK_LAUNCH_MAIL: MAIL
    {0xB5, 0xED}, // VK_LAUNCH_MEDIA_SELECT: MEDIASEL
    {0xB6, 0xEB}, // VK_LAUNCH_APP1: MYCOMP
    {0xB7, 0xA1}, // VK_LAUNCH_APP2: CALCULATOR
    {0xBA, 0x27}, // VK_OEM_1: ;
    {0xBB, 0x0D}, // VK_OEM_PLUS: =
    {0xBC, 0x33}, // VK_OEM_COMMA: ,
    {0xBD, 0x0C}, // VK_OEM_MINUS: -
    {0xBE, 0x34}, // VK_OEM_PERIOD: .
    {0xBF, 0x35}, // VK_OEM_2: /
    {0xC0, 0x29}, // VK_OEM_3: `
    {0xDB, 0x1A}, // VK_OEM_4: [
    {0xDC, 0x2B}, // VK_OEM_5: backslash
    {0xDD, 0x1B}, // VK_OEM_6: ]
    {0xDE, 0x28}, // VK_OEM_7: '
};

constexpr std::array<uint8_t, 256> makeTable() {
    std::array<uint8_t, 256> table{};
    for (const auto& [virtualKey, scanCode] : kPairs) {
        table[virtualKey] = scanCode;
    }
    return table;
}

constexpr std::array<uint8_t, 256> kScanCodes = makeTable();

// A game controller's keys as the trainer numbers them: kPadKeyFirst + the bit
// of XInput's buttons (see input/KeyNames.cpp).
enum PadKey : KeyCode {
    kPadUp = kPadKeyFirst, kPadDown, kPadLeft, kPadRight, kPadStart, kPadBack, kPadLeftStick, kPadRightStick,
    kPadLeftShoulder, kPadRightShoulder, kPadLeftTrigger, kPadRightTrigger, kPadA, kPadB, kPadX, kPadY,
};

struct PadPair {
    uint16_t virtualKey;
    KeyCode key;
};

constexpr PadPair kPadPairs[] = {
    // XInput's keystroke codes (XInput.h)
    {0x5800, kPadA}, {0x5801, kPadB}, {0x5802, kPadX}, {0x5803, kPadY},
    {0x5804, kPadRightShoulder}, {0x5805, kPadLeftShoulder}, {0x5806, kPadLeftTrigger}, {0x5807, kPadRightTrigger},
    {0x5810, kPadUp}, {0x5811, kPadDown}, {0x5812, kPadLeft}, {0x5813, kPadRight},
    {0x5814, kPadStart}, {0x5815, kPadBack}, {0x5816, kPadLeftStick}, {0x5817, kPadRightStick},
    // Windows' own gamepad codes (WinUser.h, Windows 10)
    {0xC3, kPadA}, {0xC4, kPadB}, {0xC5, kPadX}, {0xC6, kPadY},
    {0xC7, kPadRightShoulder}, {0xC8, kPadLeftShoulder}, {0xC9, kPadLeftTrigger}, {0xCA, kPadRightTrigger},
    {0xCB, kPadUp}, {0xCC, kPadDown}, {0xCD, kPadLeft}, {0xCE, kPadRight},
    {0xCF, kPadStart}, {0xD0, kPadBack}, {0xD1, kPadLeftStick}, {0xD2, kPadRightStick},
};

} // namespace

std::optional<KeyCode> keyCodeOfVirtualKey(uint32_t virtualKey) {
    for (const PadPair& pair : kPadPairs) {
        if (pair.virtualKey == virtualKey) {
            return pair.key;
        }
    }
    if (virtualKey > 0xFF || kScanCodes[virtualKey] == 0) {
        return std::nullopt;
    }
    return kScanCodes[virtualKey];
}

std::string whyNoKeyCode(uint32_t virtualKey) {
    // VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2
    if (virtualKey == 1 || virtualKey == 2 || virtualKey == 4 || virtualKey == 5 || virtualKey == 6) {
        return "key code " + std::to_string(virtualKey) + " is a mouse button";
    }
    return "key code " + std::to_string(virtualKey) + " is no key of the trainer's key table";
}
