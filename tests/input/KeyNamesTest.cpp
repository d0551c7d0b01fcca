#include "input/KeyNames.h"

#include "fakes/BindingOf.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace {

TEST(KeyNamesTest, ExactlyTheNamedCodesHaveANameOfTheirOwn) {
    int named = 0;
    int namedPadKeys = 0;
    for (int code = 0; code <= 0xFFFF; ++code) {
        const std::string_view name = keyName(static_cast<KeyCode>(code));
        EXPECT_FALSE(name.empty()) << code;
        if (name != "???") {
            ++named;
            namedPadKeys += isPadKey(static_cast<KeyCode>(code)) ? 1 : 0;
        }
    }
    EXPECT_EQ(named, 125 + kPadKeyCount);
    EXPECT_EQ(namedPadKeys, kPadKeyCount);
}

TEST(KeyNamesTest, NamesAcrossTheTable) {
    const struct {
        KeyCode code;
        std::string_view name;
    } cases[] = {
        {0x00, "???"},      {0x01, "ESC"},       {0x0B, "0"},        {0x0E, "BACKSPACE"}, {0x1C, "ENTER"},
        {0x28, "'"},        {0x29, "`"},         {0x2B, "\\"},       {0x37, "NUM*"},      {0x45, "NUM"},
        {0x4A, "NUM-"},     {0x53, "NUM."},      {0x54, "???"},      {0x56, "???"},       {0x57, "F11"},
        {0x58, "F12"},      {0x59, "???"},       {0x70, "???"},      {0x8F, "???"},       {0x90, "PREVTRK"},
        {0x91, "???"},      {0x98, "???"},       {0x9C, "NUMENTER"}, {0xA1, "CALCULATOR"}, {0xA3, "???"},
        {0xB5, "NUM/"},     {0xB7, "SYSRQ"},     {0xC5, "PAUSE"},    {0xC6, "???"},       {0xCA, "???"},
        {0xD3, "DEL"},      {0xD4, "???"},       {0xDA, "???"},      {0xDB, "LWIN"},      {0xE0, "???"},
        {0xE3, "WAKE"},     {0xE4, "???"},       {0xED, "MEDIASEL"}, {0xEE, "???"},       {0xFF, "???"},
        // The game controller's keys follow XInput's button bits (GamePads.h).
        {0x100, "PAD_UP"},  {0x101, "PAD_DOWN"}, {0x102, "PAD_LEFT"}, {0x103, "PAD_RIGHT"}, {0x104, "PAD_START"},
        {0x105, "PAD_BACK"}, {0x106, "PAD_LS"},  {0x107, "PAD_RS"},   {0x108, "PAD_LB"},    {0x109, "PAD_RB"},
        {0x10A, "PAD_LT"},  {0x10B, "PAD_RT"},   {0x10C, "PAD_A"},    {0x10D, "PAD_B"},     {0x10E, "PAD_X"},
        {0x10F, "PAD_Y"},   {0x110, "???"},      {0x1FF, "???"},      {0xFFFF, "???"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyName(c.code), c.name) << std::hex << int(c.code);
    }
}

TEST(KeyNamesTest, BindingTextPutsASpaceAfterEveryName) {
    EXPECT_EQ(bindingText(bindingOf({})), "");
    EXPECT_EQ(bindingText(bindingOf({0x39})), "SPACE ");
    EXPECT_EQ(bindingText(bindingOf({0x2A, 0x36})), "LSHIFT RSHIFT ");
    EXPECT_EQ(bindingText(bindingOf({0x1D, 0x3B})), "LCTRL F1 ");
    EXPECT_EQ(bindingText(bindingOf({0x00, 0x1E})), "??? A ");
    EXPECT_EQ(bindingText(bindingOf({0x1D, 0x38, 0x2A, 0x10, 0x11, 0x12, 0x13})), "LCTRL LALT LSHIFT Q W E R ");
    EXPECT_EQ(bindingText(bindingOf({0x108, 0x109, 0x100})), "PAD_LB PAD_RB PAD_UP ");
}

TEST(KeyNamesTest, BindingTextIgnoresKeysPastTheCount) {
    HotkeyBinding partial = bindingOf({0x1E, 0x1F, 0x20});
    partial.count = 2;
    EXPECT_EQ(bindingText(partial), "A S ");
}

TEST(KeyNamesTest, ACountAboveSevenNamesOnlyTheSevenKeysThereAre) {
    HotkeyBinding damaged = bindingOf({0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
    damaged.count = 200;
    EXPECT_EQ(bindingText(damaged), "1 2 3 4 5 6 7 ");
}

} // namespace
