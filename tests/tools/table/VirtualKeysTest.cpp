#include "trainer-pack/table/VirtualKeys.h"
#include "input/KeyNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string nameOf(uint32_t virtualKey) {
    const auto code = keyCodeOfVirtualKey(virtualKey);
    return code ? std::string(keyName(*code)) : std::string("none");
}

TEST(VirtualKeysTest, LettersDigitsAndFunctionKeysKeepTheirNames) {
    for (char c = 'A'; c <= 'Z'; ++c) {
        EXPECT_EQ(nameOf(static_cast<uint32_t>(c)), std::string(1, c));
    }
    for (char c = '0'; c <= '9'; ++c) {
        EXPECT_EQ(nameOf(static_cast<uint32_t>(c)), std::string(1, c));
        EXPECT_EQ(nameOf(0x60u + static_cast<uint32_t>(c - '0')), std::string("NUM") + c); // VK_NUMPAD0..9
    }
    for (uint32_t f = 1; f <= 12; ++f) {
        EXPECT_EQ(nameOf(0x70 + f - 1), std::string("F").append(std::to_string(f))); // VK_F1..VK_F12
    }
}

TEST(VirtualKeysTest, OtherKeysAcrossTheTable) {
    const struct {
        uint32_t virtualKey;
        const char* name;
    } cases[] = {
        {0x10, "LSHIFT"},  {0x11, "LCTRL"},   {0x12, "LALT"},     {0xA0, "LSHIFT"},  {0xA1, "RSHIFT"},
        {0xA2, "LCTRL"},   {0xA3, "RCTRL"},   {0xA4, "LALT"},     {0xA5, "RALT"},    {0x08, "BACKSPACE"},
        {0x09, "TAB"},     {0x0D, "ENTER"},   {0x13, "PAUSE"},    {0x14, "CAPS"},    {0x1B, "ESC"},
        {0x20, "SPACE"},   {0x21, "PGUP"},    {0x22, "PGDN"},     {0x23, "END"},     {0x24, "HOME"},
        {0x25, "LEFT"},    {0x26, "UP"},      {0x27, "RIGHT"},    {0x28, "DOWN"},    {0x2C, "SYSRQ"},
        {0x2D, "INS"},     {0x2E, "DEL"},     {0x5B, "LWIN"},     {0x5C, "RWIN"},    {0x5D, "APP"},
        {0x6A, "NUM*"},    {0x6B, "NUM+"},    {0x6D, "NUM-"},     {0x6E, "NUM."},    {0x6F, "NUM/"},
        {0x90, "NUM"},     {0x91, "SCROLL"},  {0xBA, ";"},        {0xBB, "="},       {0xBC, ","},
        {0xBD, "-"},       {0xBE, "."},       {0xBF, "/"},        {0xC0, "`"},       {0xDB, "["},
        {0xDC, "\\"},      {0xDD, "]"},       {0xDE, "'"},        {0xAD, "MUTE"},    {0xAE, "VOLUME-"},
        {0xAF, "VOLUME+"}, {0xB3, "PLAYPAUSE"}, {0xB7, "CALCULATOR"}, {0xA6, "WEBBACK"},
        // Without a key of the trainer's table:
        {0x01, "none"},    {0x02, "none"},    {0x04, "none"},     {0x7C, "none"},    {0xE5, "none"},
        {0x00, "none"},    {0xFF, "none"},    {0x100, "none"},    {0x111, "none"},
        // A game controller's keys, by XInput's codes and by Windows' own:
        {0x5800, "PAD_A"}, {0x5803, "PAD_Y"}, {0x5804, "PAD_RB"}, {0x5805, "PAD_LB"}, {0x5806, "PAD_LT"},
        {0x5807, "PAD_RT"}, {0x5810, "PAD_UP"}, {0x5813, "PAD_RIGHT"}, {0x5814, "PAD_START"}, {0x5815, "PAD_BACK"},
        {0x5816, "PAD_LS"}, {0x5817, "PAD_RS"}, {0xC3, "PAD_A"}, {0xC7, "PAD_RB"}, {0xC8, "PAD_LB"},
        {0xCB, "PAD_UP"}, {0xCE, "PAD_RIGHT"}, {0xCF, "PAD_START"}, {0xD0, "PAD_BACK"}, {0xD2, "PAD_RS"},
        {0xD3, "none"}, {0x5820, "none"}, // a stick's direction
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nameOf(c.virtualKey), c.name) << std::hex << c.virtualKey;
    }
}

TEST(VirtualKeysTest, WhyAKeyHasNoKeyCode) {
    EXPECT_EQ(whyNoKeyCode(1), "key code 1 is a mouse button");
    EXPECT_EQ(whyNoKeyCode(6), "key code 6 is a mouse button");
    EXPECT_EQ(whyNoKeyCode(124), "key code 124 is no key of the trainer's key table");
}

} // namespace
