#include "engine/ValueText.h"
#include "model/CodePage.h"
#include "model/ConfirmedAdress.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Case {
    ValueType type;
    TextEncoding encoding;
    const char* typed;  // UTF-8, as a player types it
    const char* shown;  // what the value text then says
};

class ValueTextTest : public testing::Test {
protected:
    // The text typed into the value box, then the value's text.
    [[nodiscard]] std::string shownAfterTyping(const Case& c) const {
        ConfirmedAdress entry;
        entry.valueType = static_cast<uint8_t>(c.type);
        entry.textEncoding = static_cast<uint8_t>(c.encoding);
        EXPECT_EQ(entry.setValueFromText(codePage->utf8ToAnsi(c.typed), *codePage), 0);
        return valueText(entry, *codePage);
    }

    std::unique_ptr<CodePage> codePage = codePageFor(1251);
};

TEST_F(ValueTextTest, ReadsBackAsTheValueBoxTookIt) {
    constexpr auto A = TextEncoding::Ansi;
    const Case cases[] = {
        {ValueType::Byte, A, "255", "255"},
        {ValueType::Byte, A, "-1", "255"},
        {ValueType::Word, A, "65535", "65535"},
        {ValueType::Dword, A, "999", "999"},
        {ValueType::Dword, A, "-1", "4294967295"},
        {ValueType::Dword, A, "h1F", "31"},
        {ValueType::Qword, A, "18446744073709551615", "18446744073709551615"},
        {ValueType::Float, A, "1.5", "1.5"},
        {ValueType::Float, A, "0.1", "0.1"}, // not 0.100000001490116: the float's own shortest form
        {ValueType::Double, A, "0.1", "0.1"},
        {ValueType::Double, A, "-2.5e-300", "-2.5e-300"},
        {ValueType::Text, A, "Герой", "Герой"},
        {ValueType::Text, TextEncoding::Utf16, "Герой", "Герой"},
        {ValueType::Text, TextEncoding::Oem, "Герой", "Герой"},
        {ValueType::ByteString, A, "9090EB", "9090EB"},
        {ValueType::ByteString, A, "90eb", "90EB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " typed \"" << c.typed << '"');
        EXPECT_EQ(shownAfterTyping(c), c.shown);
    }
}

TEST_F(ValueTextTest, WhatItShowsTheValueBoxTakesBackUnchanged) {
    ConfirmedAdress entry;
    entry.valueType = static_cast<uint8_t>(ValueType::Float);
    entry.value = {0x01, 0x00, 0x80, 0x3F}; // the float just above 1
    const std::string shown = valueText(entry, *codePage);
    ConfirmedAdress again;
    again.valueType = entry.valueType;
    ASSERT_EQ(again.setValueFromText(shown, *codePage), 0);
    EXPECT_EQ(again.value, entry.value) << shown;
}

TEST_F(ValueTextTest, OnlyTheWidthOfTheTypeCounts) {
    ConfirmedAdress entry;
    entry.valueType = static_cast<uint8_t>(ValueType::Word);
    entry.value = {0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(valueText(entry, *codePage), "4660");
}

} // namespace
