#include "input/KeyNames.h"
#include "input/linux/NativeKeyCodes.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace {

// Every key KeyNames names, by the kernel's name for it.
struct Named {
    int evdev;
    std::string_view name;
};
constexpr Named kEveryNamedKey[] = {
    {KEY_ESC, "ESC"}, {KEY_1, "1"}, {KEY_2, "2"}, {KEY_3, "3"}, {KEY_4, "4"}, {KEY_5, "5"}, {KEY_6, "6"},
    {KEY_7, "7"}, {KEY_8, "8"}, {KEY_9, "9"}, {KEY_0, "0"}, {KEY_MINUS, "-"}, {KEY_EQUAL, "="},
    {KEY_BACKSPACE, "BACKSPACE"}, {KEY_TAB, "TAB"}, {KEY_Q, "Q"}, {KEY_W, "W"}, {KEY_E, "E"}, {KEY_R, "R"},
    {KEY_T, "T"}, {KEY_Y, "Y"}, {KEY_U, "U"}, {KEY_I, "I"}, {KEY_O, "O"}, {KEY_P, "P"}, {KEY_LEFTBRACE, "["},
    {KEY_RIGHTBRACE, "]"}, {KEY_ENTER, "ENTER"}, {KEY_LEFTCTRL, "LCTRL"}, {KEY_A, "A"}, {KEY_S, "S"},
    {KEY_D, "D"}, {KEY_F, "F"}, {KEY_G, "G"}, {KEY_H, "H"}, {KEY_J, "J"}, {KEY_K, "K"}, {KEY_L, "L"},
    {KEY_SEMICOLON, ";"}, {KEY_APOSTROPHE, "'"}, {KEY_GRAVE, "`"}, {KEY_LEFTSHIFT, "LSHIFT"},
    {KEY_BACKSLASH, "\\"}, {KEY_Z, "Z"}, {KEY_X, "X"}, {KEY_C, "C"}, {KEY_V, "V"}, {KEY_B, "B"}, {KEY_N, "N"},
    {KEY_M, "M"}, {KEY_COMMA, ","}, {KEY_DOT, "."}, {KEY_SLASH, "/"}, {KEY_RIGHTSHIFT, "RSHIFT"},
    {KEY_KPASTERISK, "NUM*"}, {KEY_LEFTALT, "LALT"}, {KEY_SPACE, "SPACE"}, {KEY_CAPSLOCK, "CAPS"},
    {KEY_F1, "F1"}, {KEY_F2, "F2"}, {KEY_F3, "F3"}, {KEY_F4, "F4"}, {KEY_F5, "F5"}, {KEY_F6, "F6"},
    {KEY_F7, "F7"}, {KEY_F8, "F8"}, {KEY_F9, "F9"}, {KEY_F10, "F10"}, {KEY_NUMLOCK, "NUM"},
    {KEY_SCROLLLOCK, "SCROLL"}, {KEY_KP7, "NUM7"}, {KEY_KP8, "NUM8"}, {KEY_KP9, "NUM9"}, {KEY_KPMINUS, "NUM-"},
    {KEY_KP4, "NUM4"}, {KEY_KP5, "NUM5"}, {KEY_KP6, "NUM6"}, {KEY_KPPLUS, "NUM+"}, {KEY_KP1, "NUM1"},
    {KEY_KP2, "NUM2"}, {KEY_KP3, "NUM3"}, {KEY_KP0, "NUM0"}, {KEY_KPDOT, "NUM."}, {KEY_F11, "F11"},
    {KEY_F12, "F12"}, {KEY_PREVIOUSSONG, "PREVTRK"}, {KEY_NEXTSONG, "NEXTTRK"}, {KEY_KPENTER, "NUMENTER"},
    {KEY_RIGHTCTRL, "RCTRL"}, {KEY_MUTE, "MUTE"}, {KEY_CALC, "CALCULATOR"}, {KEY_PLAYPAUSE, "PLAYPAUSE"},
    {KEY_STOPCD, "MEDIASTOP"}, {KEY_VOLUMEDOWN, "VOLUME-"}, {KEY_VOLUMEUP, "VOLUME+"},
    {KEY_HOMEPAGE, "WEBHOME"}, {KEY_KPSLASH, "NUM/"}, {KEY_SYSRQ, "SYSRQ"}, {KEY_RIGHTALT, "RALT"},
    {KEY_PAUSE, "PAUSE"}, {KEY_HOME, "HOME"}, {KEY_UP, "UP"}, {KEY_PAGEUP, "PGUP"}, {KEY_LEFT, "LEFT"},
    {KEY_RIGHT, "RIGHT"}, {KEY_END, "END"}, {KEY_DOWN, "DOWN"}, {KEY_PAGEDOWN, "PGDN"}, {KEY_INSERT, "INS"},
    {KEY_DELETE, "DEL"}, {KEY_LEFTMETA, "LWIN"}, {KEY_RIGHTMETA, "RWIN"}, {KEY_COMPOSE, "APP"},
    {KEY_POWER, "POWER"}, {KEY_SLEEP, "SLEEP"}, {KEY_WAKEUP, "WAKE"}, {KEY_SEARCH, "WEBSEARCH"},
    {KEY_BOOKMARKS, "WEBFAVOR"}, {KEY_REFRESH, "WEBREFR"}, {KEY_STOP, "WEBSTOP"}, {KEY_FORWARD, "WEBFW"},
    {KEY_BACK, "WEBBACK"}, {KEY_COMPUTER, "MYCOMP"}, {KEY_MAIL, "MAIL"}, {KEY_MEDIA, "MEDIASEL"},
};

TEST(NativeKeyCodesTest, EveryNamedKeyHasItsLinuxKeyBothWays) {
    std::set<std::string_view> covered;
    for (const Named& key : kEveryNamedKey) {
        SCOPED_TRACE(key.name);
        const auto code = keyCode(key.name);
        ASSERT_TRUE(code.has_value());
        ASSERT_LT(*code, 0x100);
        const auto scanCode = static_cast<uint8_t>(*code);
        EXPECT_EQ(scanCodeOfEvdev(static_cast<uint32_t>(key.evdev)), scanCode);
        EXPECT_EQ(evdevOfScanCode(scanCode), key.evdev);
        EXPECT_EQ(scanCodeOfXKeycode(static_cast<uint32_t>(key.evdev) + 8), scanCode);
        covered.insert(key.name);
    }
    // The table above is every keyboard key KeyNames has.
    size_t named = 0;
    for (const NamedKey key : namedKeys()) {
        if (key.code < 0x100) {
            ++named;
            EXPECT_TRUE(covered.contains(key.name)) << key.name;
        }
    }
    EXPECT_EQ(named, covered.size());
}

TEST(NativeKeyCodesTest, EachLinuxKeyIsOneScanCodeAndBack) {
    int mapped = 0;
    for (uint32_t evdev = 0; evdev < 0x300; ++evdev) {
        if (const auto scanCode = scanCodeOfEvdev(evdev)) {
            ++mapped;
            EXPECT_EQ(evdevOfScanCode(*scanCode), evdev) << evdev;
        }
    }
    for (int scanCode = 0; scanCode < 0x100; ++scanCode) {
        if (const auto evdev = evdevOfScanCode(static_cast<uint8_t>(scanCode))) {
            EXPECT_EQ(scanCodeOfEvdev(*evdev), scanCode) << scanCode;
        }
    }
    EXPECT_EQ(mapped, 125 + 1); // the named keys and the ISO key beside the left shift
}

TEST(NativeKeyCodesTest, WhatNoKeyboardKeyGivesHasNoScanCode) {
    const struct {
        const char* what;
        uint32_t evdev;
    } cases[] = {
        {"KEY_RESERVED", KEY_RESERVED}, {"KEY_ZENKAKUHANKAKU, unnamed", KEY_ZENKAKUHANKAKU},
        {"KEY_F13, unnamed", KEY_F13},  {"a mouse button", BTN_LEFT},
        {"a game controller's A", BTN_SOUTH}, {"past every key", KEY_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scanCodeOfEvdev(c.evdev), std::nullopt) << c.what;
    }
    EXPECT_EQ(evdevOfScanCode(0x00), std::nullopt);
    EXPECT_EQ(evdevOfScanCode(0x54), std::nullopt);
    EXPECT_EQ(evdevOfScanCode(0xFF), std::nullopt);
    EXPECT_EQ(evdevOfScanCode(0x56), KEY_102ND);
}

TEST(NativeKeyCodesTest, XKeycodesAreEvdevCodesPlusEight) {
    EXPECT_EQ(scanCodeOfXKeycode(37), 0x1D);  // Control_L
    EXPECT_EQ(scanCodeOfXKeycode(105), 0x9D); // Control_R
    EXPECT_EQ(scanCodeOfXKeycode(67), 0x3B);  // F1
    EXPECT_EQ(scanCodeOfXKeycode(111), 0xC8); // Up
    EXPECT_EQ(scanCodeOfXKeycode(9), 0x01);   // Escape
    for (uint32_t keycode = 0; keycode < 8; ++keycode) {
        EXPECT_EQ(scanCodeOfXKeycode(keycode), std::nullopt) << keycode;
    }
    EXPECT_EQ(scanCodeOfXKeycode(255 + 8), std::nullopt);
    EXPECT_EQ(scanCodeOfXKeycode(0xFFFFFFFFU), std::nullopt);
}

} // namespace
