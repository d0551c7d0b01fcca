#include "input/HotkeyText.h"
#include "input/KeyNames.h"

#include "fakes/BindingOf.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace {

TEST(HotkeyTextTest, KeyCodeIsKeyNameBackwardsInAnyCase) {
    int named = 0;
    for (int code = 0; code <= 0xFFFF; ++code) {
        const auto name = keyName(static_cast<KeyCode>(code));
        if (name == "???") {
            continue;
        }
        ++named;
        EXPECT_EQ(keyCode(name), code) << name;
        std::string lower(name);
        for (char& c : lower) {
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        EXPECT_EQ(keyCode(lower), code) << lower;
    }
    EXPECT_EQ(named, 125 + kPadKeyCount);
    EXPECT_EQ(keyCode("???"), std::nullopt);
    EXPECT_EQ(keyCode(""), std::nullopt);
    EXPECT_EQ(keyCode("CTRL"), std::nullopt);
    EXPECT_EQ(keyCode("LCTRL "), std::nullopt);
    EXPECT_EQ(keyCode("F13"), std::nullopt);
}

TEST(HotkeyTextTest, GoodTexts) {
    const struct {
        std::string_view text;
        HotkeyBinding expected;
    } cases[] = {
        {"F1", bindingOf({0x3B})},
        {"LCTRL+F1", bindingOf({0x1D, 0x3B})},
        {"lctrl+f1", bindingOf({0x1D, 0x3B})},
        {"  LShift +  Num1 ", bindingOf({0x2A, 0x4F})},
        // Names that hold '+' or '-', or are one.
        {"NUM+", bindingOf({0x4E})},
        {"NUM+F1", bindingOf({0x45, 0x3B})},
        {"NUM++F1", bindingOf({0x4E, 0x3B})},
        {"NUM+ + F1", bindingOf({0x4E, 0x3B})},
        {"NUM + F1", bindingOf({0x45, 0x3B})},
        {"LCTRL+NUM+", bindingOf({0x1D, 0x4E})},
        {"LCTRL+NUM-", bindingOf({0x1D, 0x4A})},
        {"LCTRL+-", bindingOf({0x1D, 0x0C})},
        {"-+=", bindingOf({0x0C, 0x0D})},
        {"VOLUME++VOLUME-", bindingOf({0xB0, 0xAE})},
        {"NUM+NUM+", bindingOf({0x45, 0x4E})},
        {"NUMENTER", bindingOf({0x9C})},
        {"NUM.+NUM*+NUM/", bindingOf({0x53, 0x37, 0xB5})},
        {"\\+`+'+;", bindingOf({0x2B, 0x29, 0x28, 0x27})},
        {"[+]+,+.+/", bindingOf({0x1A, 0x1B, 0x33, 0x34, 0x35})},
        {"LCTRL+LALT+LSHIFT+Q+W+E+R", bindingOf({0x1D, 0x38, 0x2A, 0x10, 0x11, 0x12, 0x13})},
        // A game controller's keys, alone and with the keyboard's.
        {"PAD_LB+PAD_RB+PAD_UP", bindingOf({0x108, 0x109, 0x100})},
        {"pad_a", bindingOf({0x10C})},
        {"LCTRL + PAD_START", bindingOf({0x1D, 0x104})},
        {"PAD_LT+PAD_RT+PAD_BACK+PAD_LS+PAD_RS", bindingOf({0x10A, 0x10B, 0x105, 0x106, 0x107})},
    };
    for (const auto& c : cases) {
        const auto parsed = parseHotkeyText(c.text);
        ASSERT_TRUE(std::holds_alternative<HotkeyBinding>(parsed)) << c.text << ": " << std::get<std::string>(parsed);
        EXPECT_EQ(std::get<HotkeyBinding>(parsed), c.expected) << c.text;
    }
}

TEST(HotkeyTextTest, BadTextsSayWhatIsWrong) {
    const struct {
        std::string_view text;
        std::string_view message;
    } cases[] = {
        {"", "the hotkey is empty (leave the field out for none)"},
        {"   ", "the hotkey is empty (leave the field out for none)"},
        {"F13", "unknown key name \"F13\""},
        {"CTRL+F1", "unknown key name \"CTRL\""},
        {"LCTRL+CTRL", "unknown key name \"CTRL\""},
        {"LCTRL-F1", "unknown key name \"LCTRL-F1\""},
        {"???", "unknown key name \"???\""},
        {"LCTRL F1", "key names are joined with '+': expected '+' before \"F1\""},
        {"LCTRL+", "a key name must stand before and after every '+'"},
        {"+F1", "a key name must stand before and after every '+'"},
        {"LCTRL++F1", "a key name must stand before and after every '+'"},
        {"NUM++", "a key name must stand before and after every '+'"},
        {"LCTRL+F1+lctrl", "LCTRL appears twice"},
        {"A+B+C+D+E+F+G+H", "more than 7 keys"},
        {"PAD_Z", "unknown key name \"PAD_Z\""},
        {"PAD_A+pad_a", "PAD_A appears twice"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseHotkeyText(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
        EXPECT_TRUE(std::get<std::string>(parsed).starts_with(c.message))
            << c.text << ": " << std::get<std::string>(parsed);
    }
}

TEST(HotkeyTextTest, EveryPairOfNamedKeysReadsBackFromItsText) {
    for (const NamedKey first : namedKeys()) {
        for (const NamedKey second : namedKeys()) {
            if (first.code == second.code) {
                continue;
            }
            const HotkeyBinding pair = bindingOf({first.code, second.code});
            const std::string text = hotkeyText(pair);
            ASSERT_EQ(text, std::string(first.name) + "+" + std::string(second.name));
            const auto parsed = parseHotkeyText(text);
            ASSERT_TRUE(std::holds_alternative<HotkeyBinding>(parsed)) << text;
            ASSERT_EQ(std::get<HotkeyBinding>(parsed), pair) << text;
        }
    }
}

TEST(HotkeyTextTest, TextOfABindingNamesUnnamedCodesByNumber) {
    EXPECT_EQ(hotkeyText(bindingOf({})), "");
    EXPECT_EQ(hotkeyText(bindingOf({0x1D, 0x3B})), "LCTRL+F1");
    EXPECT_EQ(hotkeyText(bindingOf({0x1D, 0x56})), "LCTRL+0x56");
    EXPECT_EQ(hotkeyText(bindingOf({0x00})), "0x00");
    EXPECT_EQ(hotkeyText(bindingOf({0x108, 0x110})), "PAD_LB+0x110");
}

} // namespace
