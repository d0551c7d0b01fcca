#include "engine/AddToValue.h"
#include "engine/RowTexts.h"
#include "model/ConfirmedAdress.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

ConfirmedAdress holding(ValueType type, uint64_t value) {
    ConfirmedAdress r;
    r.valueType = static_cast<uint8_t>(type);
    r.value = littleEndianBytes(value);
    return r;
}

uint64_t floatBits(float f) { return std::bit_cast<uint32_t>(f); }
uint64_t doubleBits(double d) { return std::bit_cast<uint64_t>(d); }

} // namespace

// Sums stop at the ends instead of wrapping: a player who adds money at the
// top keeps the most, and one who takes ammunition at 0 keeps none.
TEST(AddToValueTest, IntegersStopAtZeroAndTheirTypesLargestNumber) {
    struct Case {
        ValueType type;
        uint64_t value;
        const char* amount;
        uint64_t sum;
    };
    const Case cases[] = {
        {ValueType::Dword, 100, "10", 110},
        {ValueType::Dword, 100, "-10", 90},
        {ValueType::Dword, 3, "-5", 0},
        {ValueType::Byte, 250, "10", 255},
        {ValueType::Byte, 250, "+5", 255},
        {ValueType::Word, 0xFFFF, "1", 0xFFFF},
        {ValueType::Dword, 0xFFFFFFF0, "100", 0xFFFFFFFF},
        {ValueType::Qword, 0xFFFFFFFFFFFFFFF0, "9223372036854775807", 0xFFFFFFFFFFFFFFFF},
        {ValueType::Qword, 5, "-9223372036854775808", 0},
        {ValueType::Qword, 0x8000000000000000, "-9223372036854775808", 0},
        {ValueType::Qword, 0x8000000000000001, "-9223372036854775808", 1},
    };
    for (const Case& c : cases) {
        ConfirmedAdress r = holding(c.type, c.value);
        addToValue(r, c.amount, 8);
        EXPECT_EQ(littleEndian(r.value), c.sum) << c.value << " + " << c.amount;
    }
}

TEST(AddToValueTest, OnlyTheTypesOwnBytesChange) {
    ConfirmedAdress r = holding(ValueType::Word, 0xEEEEEEEEEEEE0005);
    addToValue(r, "-7", 8);
    EXPECT_EQ(littleEndian(r.value), 0xEEEEEEEEEEEE0000u);
}

TEST(AddToValueTest, ABitFieldAndAPointerStopAtTheirOwnLargestNumber) {
    ConfirmedAdress field = holding(ValueType::Byte, 14);
    field.bits = BitField{4, 4};
    addToValue(field, "3", 8);
    EXPECT_EQ(littleEndian(field.value), 15u);
    addToValue(field, "-20", 8);
    EXPECT_EQ(littleEndian(field.value), 0u);

    ConfirmedAdress pointer = holding(ValueType::Qword, 0xFFFFFFF0);
    pointer.pointerSized = true;
    addToValue(pointer, "32", 4);
    EXPECT_EQ(littleEndian(pointer.value), 0xFFFFFFFFu) << "a 32-bit game's largest address";
    pointer.value = littleEndianBytes(0xFFFFFFF0);
    addToValue(pointer, "32", 8);
    EXPECT_EQ(littleEndian(pointer.value), 0x100000010u);
}

TEST(AddToValueTest, RealsAddAndStopAtTheLargestFiniteNumber) {
    constexpr float kFloatMax = std::numeric_limits<float>::max();
    constexpr double kDoubleMax = std::numeric_limits<double>::max();
    struct Case {
        ValueType type;
        uint64_t value;
        const char* amount;
        uint64_t sum;
    };
    const Case cases[] = {
        {ValueType::Float, floatBits(1.5f), "0.25", floatBits(1.75f)},
        {ValueType::Float, floatBits(1.0f), "-2.5e1", floatBits(-24.0f)},
        {ValueType::Float, floatBits(1.0f), "0.1", floatBits(static_cast<float>(1.0 + 0.1))},
        {ValueType::Float, floatBits(kFloatMax), "1e38", floatBits(kFloatMax)},
        {ValueType::Float, floatBits(-kFloatMax), "-1e38", floatBits(-kFloatMax)},
        {ValueType::Float, floatBits(2.0f), "5", floatBits(7.0f)},
        {ValueType::Double, doubleBits(2.5), "-0.5", doubleBits(2.0)},
        {ValueType::Double, doubleBits(kDoubleMax), "1e308", doubleBits(kDoubleMax)},
        {ValueType::Double, doubleBits(std::numeric_limits<double>::infinity()), "-1", doubleBits(std::numeric_limits<double>::infinity())},
    };
    for (const Case& c : cases) {
        ConfirmedAdress r = holding(c.type, c.value | (c.type == ValueType::Float ? 0xEEEEEEEE00000000 : 0));
        addToValue(r, c.amount, 8);
        const uint64_t own = c.type == ValueType::Float ? littleEndian(r.value) & 0xFFFFFFFF : littleEndian(r.value);
        EXPECT_EQ(own, c.sum) << c.amount;
        if (c.type == ValueType::Float) {
            EXPECT_EQ(littleEndian(r.value) >> 32, 0xEEEEEEEEu) << "a float's own four bytes alone";
        }
    }
    ConfirmedAdress nan = holding(ValueType::Double, doubleBits(std::numeric_limits<double>::quiet_NaN()));
    addToValue(nan, "1", 8);
    EXPECT_TRUE(std::isnan(std::bit_cast<double>(littleEndian(nan.value))));
}

// The add's button, on Windows and in trainer-run's window alike.
TEST(AddToValueTest, TheButtonSaysWhatTheRowAdds) {
    const std::pair<const char*, const char*> cases[] = {
        {"100", "Прибавить 100"}, {"+100", "Прибавить 100"}, {"-5", "Отнять 5"}, {"0.5", "Прибавить 0.5"},
        {"-2.5e1", "Отнять 2.5e1"},
    };
    for (const auto& [amount, text] : cases) {
        EXPECT_EQ(addButtonText(amount), text) << amount;
    }
}
