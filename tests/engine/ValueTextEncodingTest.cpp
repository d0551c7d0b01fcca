#include "model/CodePage.h"
#include "model/ConfirmedAdress.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Value = std::array<uint8_t, 8>;

// Bytes of `value` that the text must not touch show as EE.
constexpr Value kUntouched = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};

Bytes bytesOf(const ConfirmedAdress& r) {
    const auto b = r.bytes->bytes();
    Bytes out(b.size());
    if (!b.empty()) {
        std::memcpy(out.data(), b.data(), b.size());
    }
    return out;
}

void fillBytes(ConfirmedAdress& r, const Bytes& content) {
    r.allocate(static_cast<uint32_t>(content.size()));
    if (!content.empty()) {
        std::memcpy(r.bytes->data(), content.data(), content.size());
    }
}

struct NumberCase {
    uint8_t valueType;
    const char* text;
    Value expected;
};

class ValueTextEncoding : public testing::Test {
protected:
    // Texts in the tables are UTF-8; the value box hands over Windows-1251 bytes.
    [[nodiscard]] std::string ansi(const std::string& utf8) const { return codePage->utf8ToAnsi(utf8); }

    // A record of the given type whose value bytes are all EE and whose block holds 3 bytes.
    [[nodiscard]] static ConfirmedAdress record(uint8_t valueType, uint8_t textEncoding = 0) {
        ConfirmedAdress r;
        r.valueType = valueType;
        r.textEncoding = textEncoding;
        r.value = kUntouched;
        fillBytes(r, {1, 2, 3});
        return r;
    }

    void expectNumbers(std::initializer_list<NumberCase> cases) const {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << int{c.valueType} << ", text \"" << c.text << '"');
            ConfirmedAdress r = record(c.valueType);
            EXPECT_EQ(r.setValueFromText(c.text, *codePage), 0);
            EXPECT_EQ(r.value, c.expected);
            EXPECT_EQ(r.bytes->size(), 0u) << "a numeric value leaves an empty block";
        }
    }

    const std::unique_ptr<CodePage> codePage = codePageFor(1251);
};

} // namespace

TEST_F(ValueTextEncoding, NumbersFillTheFirstBytesOfTheValue) {
    expectNumbers(
                  {
                      {0, "300", {0x2C, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {0, "hFF", {0xFF, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {0, "HFF", {0xFF, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {0, "H1FF", {0xFF, 0x01, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}}, // hex always fills four bytes
                      {1, "-1", {0xFF, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {1, "hbeef", {0xEF, 0xBE, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {2, "12abc", {12, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {2, "abc", {0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {2, " H10", {0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}}, // not a prefix: read as a decimal
                      {2, " \t+77", {77, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {2, "H", kUntouched},                                  // no hex digit: value kept
                      {2, "Hx", kUntouched},
                      {2, "H 0x1f", {0x1F, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}}, // "%X" takes space, sign and 0x
                      {2, "H-1", {0xFF, 0xFF, 0xFF, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {2, "H0x", {0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}}, // the 0 is the number
                      {3, "-2", {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                      {3, "4294967296", {0, 0, 0, 0, 1, 0, 0, 0}},
                      {4, "1.5", {0x00, 0x00, 0xC0, 0x3F, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {4, "1,5", {0x00, 0x00, 0x80, 0x3F, 0xEE, 0xEE, 0xEE, 0xEE}}, // a comma ends the number
                      {4, "0.1", {0xCD, 0xCC, 0xCC, 0x3D, 0xEE, 0xEE, 0xEE, 0xEE}}, // rounded from the double
                      {5, "2.5", {0, 0, 0, 0, 0, 0, 0x04, 0x40}},
                      {5, " -2.5e+1x", {0, 0, 0, 0, 0, 0, 0x39, 0xC0}},
                      {5, "1e", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}}, // an E without digits is not an exponent
                      {5, ".5", {0, 0, 0, 0, 0, 0, 0xE0, 0x3F}},
                      {5, "9007199254740993", {0, 0, 0, 0, 0, 0, 0x40, 0x43}},  // 2^53 + 1: a tie, to even
                      {5, "9007199254740995", {2, 0, 0, 0, 0, 0, 0x40, 0x43}},  // 2^53 + 3: a tie, to even
                      {5, "9007199254740993.0000000000000000000001", {1, 0, 0, 0, 0, 0, 0x40, 0x43}}, // above it
                      {5, "abc", {0, 0, 0, 0, 0, 0, 0, 0}},
                      {5, "inf", {0, 0, 0, 0, 0, 0, 0, 0}}, // only decimal digits make a real
                  });
}

// Numbers beyond the type's range wrap (the exact value modulo 2^32 or 2^64,
// the last eight hexadecimal digits); reals beyond range become infinities or zeros.
TEST_F(ValueTextEncoding, NumbersOutOfRangeKeepTheirLowBitsOrBecomeInfinite) {
    expectNumbers(
                  {
                      {2, "4294967295", {0xFF, 0xFF, 0xFF, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {2, "4294967296", {0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {2, "-2147483649", {0xFF, 0xFF, 0xFF, 0x7F, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {1, "99999999999999999999", {0xFF, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {2, "H123456789", {0x89, 0x67, 0x45, 0x23, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {3, "18446744073709551615", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                      {3, "9223372036854775808", {0, 0, 0, 0, 0, 0, 0, 0x80}},
                      {3, "-9223372036854775809", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
                      {4, "3.4028235e38", {0xFF, 0xFF, 0x7F, 0x7F, 0xEE, 0xEE, 0xEE, 0xEE}}, // largest float
                      {4, "1e39", {0x00, 0x00, 0x80, 0x7F, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {4, "-1e300", {0x00, 0x00, 0x80, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE}},
                      {5, "1e999", {0, 0, 0, 0, 0, 0, 0xF0, 0x7F}},
                      {5, "123456789e99999999999999999999", {0, 0, 0, 0, 0, 0, 0xF0, 0x7F}},
                      {5, "-0.000001e-999", {0, 0, 0, 0, 0, 0, 0, 0x80}},
                      {5, "4.9e-324", {1, 0, 0, 0, 0, 0, 0, 0}}, // the smallest subnormal
                      {5, "2.4703282292062327e-324", {0, 0, 0, 0, 0, 0, 0, 0}}, // just below half of it
                      {5, "2.4703282292062328e-324", {1, 0, 0, 0, 0, 0, 0, 0}}, // just above half of it
                  });
}

TEST_F(ValueTextEncoding, TextAndByteStringsFillTheBlock) {
    struct Case {
        uint8_t valueType;
        uint8_t textEncoding;
        std::string utf8;
        Bytes expected;
    };
    const Case cases[] = {
        {6, 0, "Abc", {0x41, 0x62, 0x63}}, // case kept, no terminating zero
        {6, 1, "AB", {0x41, 0x00, 0x42, 0x00}},
        {6, 1, "Жук", {0x16, 0x04, 0x43, 0x04, 0x3A, 0x04}},
        {6, 2, "Жук", {0x86, 0xE3, 0xAA}},
        {6, 0, "Жук", {0xC6, 0xF3, 0xEA}},
        {7, 0, "ABC", {0x0A, 0xBC}},
        {7, 0, "a0ff", {0xA0, 0xFF}},
        {7, 0, "/a41", {0x41, 0x41}}, // the escaped letter is stored upper-case
        {7, 0, "/ж", {0xC6}},         // by the code page's rules
        {7, 0, "G1", {0x01}},
        {7, 0, "/", {0x00}}, // read as "0/"
        {7, 0, "1/", {0x10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int{c.valueType} << '/' << int{c.textEncoding} << ", text \"" << c.utf8 << '"');
        ConfirmedAdress r = record(c.valueType, c.textEncoding);
        EXPECT_EQ(r.setValueFromText(ansi(c.utf8), *codePage), 0);
        EXPECT_EQ(bytesOf(r), c.expected);
        EXPECT_EQ(r.value, kUntouched);
    }
}

TEST_F(ValueTextEncoding, RejectedAndUnknownTypesLeaveTheRecordUntouched) {
    struct Case {
        uint8_t valueType;
        uint8_t textEncoding;
        const char* text;
        int status;
    };
    const Case cases[] = {
        {0, 0, "", -1}, {2, 0, "", -1}, {5, 0, "", -1}, {6, 0, "", -1}, {7, 0, "", -1}, {9, 0, "", -1},
        {3, 0, "H10", -2}, {3, 0, "h1", -2}, {4, 0, "H1", -2}, {5, 0, "h", -2},
        {8, 0, "12", 0}, {255, 0, "AB", 0}, {6, 3, "Abc", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int{c.valueType} << '/' << int{c.textEncoding} << ", text \"" << c.text << '"');
        ConfirmedAdress r = record(c.valueType, c.textEncoding);
        const ConfirmedAdress copy = r; // shares the block
        const ByteBlock* block = r.bytes.get();
        EXPECT_EQ(r.setValueFromText(c.text, *codePage), c.status);
        EXPECT_EQ(r.value, kUntouched);
        EXPECT_EQ(r.bytes.get(), block);
        EXPECT_EQ(bytesOf(r), (Bytes{1, 2, 3}));
        EXPECT_EQ(r.bytes.use_count(), 2);
    }
}

// A working copy shares its block with the model's record: setting the copy's
// value must never show through in the record.
TEST_F(ValueTextEncoding, SharedBlockIsCopiedBeforeItChanges) {
    struct Case {
        uint8_t valueType;
        const char* text;
        Bytes expected;
    };
    const Case cases[] = {
        {7, "0A0B0C", {0x0A, 0x0B, 0x0C}}, // same size: overwritten in place, after a private copy
        {7, "FF", {0xFF}},                 // new size: a new block
        {6, "xyz", {'x', 'y', 'z'}},
        {2, "7", {}},                      // numeric: the block is emptied
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int{c.valueType} << ", text \"" << c.text << '"');
        const ConfirmedAdress model = record(c.valueType);
        ConfirmedAdress working = model;
        ASSERT_EQ(working.setValueFromText(c.text, *codePage), 0);
        EXPECT_EQ(bytesOf(working), c.expected);
        EXPECT_EQ(bytesOf(model), (Bytes{1, 2, 3}));
        EXPECT_NE(working.bytes.get(), model.bytes.get());
        EXPECT_EQ(model.bytes.use_count(), 1);
    }
}

TEST_F(ValueTextEncoding, PrivateBlockOfTheSameSizeIsOverwrittenInPlace) {
    ConfirmedAdress r = record(7);
    const ByteBlock* block = r.bytes.get();
    ASSERT_EQ(r.setValueFromText("aabbcc", *codePage), 0);
    EXPECT_EQ(r.bytes.get(), block);
    EXPECT_EQ(bytesOf(r), (Bytes{0xAA, 0xBB, 0xCC}));
}

// A pointer is typed in hexadecimal, with or without H or 0x, into all eight
// bytes (a 32-bit game gets the low four); a bit field takes the field's
// number, its type's text with what lies above the field dropped.
TEST_F(ValueTextEncoding, APointerIsHexadecimalAndABitFieldKeepsItsOwnBits) {
    struct Case {
        bool pointer;
        BitField bits;
        uint8_t valueType;
        const char* text;
        Value expected;
    };
    const Case cases[] = {
        {true, {}, 3, "7ff6a0001000", {0x00, 0x10, 0x00, 0xA0, 0xF6, 0x7F, 0, 0}},
        {true, {}, 3, "H401000", {0x00, 0x10, 0x40, 0, 0, 0, 0, 0}},
        {true, {}, 3, "0x401000", {0x00, 0x10, 0x40, 0, 0, 0, 0, 0}},
        {true, {}, 3, "10", {0x10, 0, 0, 0, 0, 0, 0, 0}}, // hexadecimal without a prefix too
        {true, {}, 3, "123456789ABCDEF01", {0x01, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23}}, // the last 16 digits
        {true, {}, 3, "xyz", kUntouched},
        {false, {4, 4}, 0, "5", {5, 0, 0, 0, 0, 0, 0, 0}},
        {false, {4, 4}, 0, "20", {4, 0, 0, 0, 0, 0, 0, 0}},    // 20 is 10100: four bits keep 0100
        {false, {4, 4}, 0, "HFF", {0x0F, 0, 0, 0, 0, 0, 0, 0}}, // hex fills four bytes; the field keeps its own
        {false, {0, 12}, 1, "-1", {0xFF, 0x0F, 0, 0, 0, 0, 0, 0}},
        {false, {60, 4}, 3, "-1", {0x0F, 0, 0, 0, 0, 0, 0, 0}}, // the number, not the bits where it lies
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int{c.valueType} << ", text \"" << c.text << '"');
        ConfirmedAdress r = record(c.valueType);
        r.pointerSized = c.pointer;
        r.bits = c.bits;
        EXPECT_EQ(r.setValueFromText(c.text, *codePage), 0);
        EXPECT_EQ(r.value, c.expected);
        EXPECT_EQ(r.bytes->size(), 0u);
    }
}
