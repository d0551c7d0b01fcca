// Bit fields, adds, pointers and index terms in a description: what they
// make of the archive's record and the trainer extension, and what is refused.
#include "trainer-pack/description/TrainerDescription.h"
#include "model/CodePage.h"
#include "model/TrainerExtension.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::string oneEntry(const std::string& fields) {
    return R"({"info": {"trainerTitle": "T", "targetProgram": "game.exe"}, "entries": [{"name": "N", )" + fields + "}]}";
}

class ValueFieldsTest : public ::testing::Test {
protected:
    DescriptionResult parse(const std::string& json) { return parseDescription(json, 1251, *codePage); }
    std::unique_ptr<CodePage> codePage = codePageFor(1251);
};

} // namespace

TEST_F(ValueFieldsTest, EachStandsOnAHarmlessRecordAtAddressZeroAndGoesIntoTheExtension) {
    struct Case {
        std::string fields;
        EntryKind archiveKind;
        ValueType archiveType;
        uint64_t archiveValue;
        EntryExtension extension; // its address text is "10000500"
    };
    EntryExtension bits;
    bits.bits = BitField{3, 1};
    EntryExtension frozenBits = bits;
    frozenBits.kind = ExtensionKind::Freeze;
    EntryExtension add;
    add.kind = ExtensionKind::Add;
    add.amount = "-100";
    EntryExtension addReal;
    addReal.kind = ExtensionKind::Add;
    addReal.amount = "0.5";
    EntryExtension pointer;
    pointer.valueType = ExtensionValueType::Pointer;
    const Case cases[] = {
        {R"("kind": "Toggle", "valueType": "Byte", "bitStart": 3, "bitLength": 1, "value": "1")", EntryKind::Toggle,
         ValueType::Byte, 1, bits},
        {R"("kind": "Freeze", "valueType": "Byte", "bitStart": 3, "bitLength": 1)", EntryKind::Toggle, ValueType::Byte,
         0, frozenBits},
        {R"("kind": "Add", "valueType": "Dword", "amount": "-100")", EntryKind::Inert, ValueType::Dword, 0, add},
        {R"("kind": "Add", "valueType": "Float", "amount": "0.5")", EntryKind::Inert, ValueType::Float, 0, addReal},
        {R"("kind": "SetValue", "valueType": "Pointer", "value": "7FF6A0001000")", EntryKind::SetValue,
         ValueType::Qword, 0x7FF6A0001000, pointer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const auto result = parse(oneEntry(R"("address": "0x10000500", )" + c.fields));
        ASSERT_TRUE(result.description) << result.errors[0];
        const ConfirmedAdress& record = result.description->entries[0];
        EXPECT_EQ(record.address, 0u) << "a runtime from before them writes nowhere";
        EXPECT_EQ(record.kind(), c.archiveKind);
        EXPECT_EQ(record.valueType, static_cast<uint8_t>(c.archiveType));
        EXPECT_EQ(littleEndian(record.value), c.archiveValue);
        const auto& entries = result.description->extension.entries;
        ASSERT_EQ(entries.size(), 1u);
        EntryExtension expected = c.extension;
        expected.addressText = "10000500";
        expected.address = std::get<AddressExpression>(parseAddressExpression("10000500"));
        EXPECT_EQ(entries.at(1), expected);
        EXPECT_NE(writeTrainerExtension(result.description->extension).find("\"version\": 4"), std::string::npos);
    }
}

TEST_F(ValueFieldsTest, AnIndexTermIsAnExpressionOfVersionFour) {
    const auto result = parse(oneEntry(R"("kind": "SetValue", "valueType": "Dword", "value": "99",
                                          "address": "[game.exe+1000]+40+C*[[game.exe+1000]+20]")"));
    ASSERT_TRUE(result.description) << result.errors[0];
    const std::string document = writeTrainerExtension(result.description->extension);
    EXPECT_NE(document.find("\"version\": 4"), std::string::npos) << document;
    EXPECT_TRUE(std::holds_alternative<TrainerExtension>(readTrainerExtension(document)));
}

TEST_F(ValueFieldsTest, RefusesWhatTheRuntimeCouldNotDoNamingTheField) {
    struct Case {
        std::string fields;
        std::string error; // the whole line after "entries[0] \"N\": "
    };
    const Case cases[] = {
        {R"("kind": "Toggle", "valueType": "Byte", "bitStart": 3)",
         R"(field "bitLength": missing: a bit field has both "bitStart" and "bitLength")"},
        {R"("kind": "Toggle", "valueType": "Float", "bitStart": 0, "bitLength": 1)",
         R"(field "bitStart": a bit field lies in an integer: the valueType is Byte, Word, Dword or Qword)"},
        {R"("kind": "Toggle", "valueType": "Pointer", "bitStart": 0, "bitLength": 1)",
         R"(field "bitStart": a bit field lies in an integer: the valueType is Byte, Word, Dword or Qword)"},
        {R"("kind": "Toggle", "valueType": "Byte", "bitStart": 8, "bitLength": 1)",
         R"(field "bitStart": 8 is past the last bit of the 8-bit value (0 to 7))"},
        {R"("kind": "Toggle", "valueType": "Byte", "bitStart": 4, "bitLength": 5)",
         R"(field "bitLength": 5 bits from bit 4 do not fit the 8-bit value (1 to 4))"},
        {R"("kind": "Toggle", "valueType": "Word", "bitStart": 4, "bitLength": 0)",
         R"(field "bitLength": 0 bits from bit 4 do not fit the 16-bit value (1 to 12))"},
        {R"("kind": "Toggle", "valueType": "Byte", "bitStart": -1, "bitLength": 1)",
         R"(field "bitStart": -1 is out of range (0 to 4294967295))"},
        {R"("kind": "Swap", "valueType": "Byte", "bitStart": 0, "bitLength": 1)",
         R"(field "bitStart": a bit field goes with SetValue, Toggle, Freeze and Add)"},
        {R"("kind": "SetValue", "valueType": "Byte", "bitStart": 4, "bitLength": 4, "value": "20")",
         R"(field "value": 20 does not fit the field's 4 bits (0 to 15))"},
        {R"("kind": "SetValue", "valueType": "Byte", "bitStart": 0, "bitLength": 4, "indirect": true)",
         R"(field "indirect": true cannot go with a bit field, an Add or a Pointer; write the pointer as [ ] in its address)"},
        {R"("kind": "Add", "valueType": "Dword")", R"(field "amount": missing: an Add adds its amount ("10", "-1", "0.5"))"},
        {R"("kind": "Add", "valueType": "Dword", "amount": "1", "value": "5")",
         R"(field "value": an Add adds its "amount" to the value the game holds; it has no value)"},
        {R"("kind": "Add", "valueType": "Dword", "amount": "-0")", R"(field "amount": 0 adds nothing)"},
        {R"("kind": "Add", "valueType": "Byte", "amount": "256")",
         R"(field "amount": "256" is more than the value holds (at most 255))"},
        {R"("kind": "Add", "valueType": "Byte", "bitStart": 4, "bitLength": 4, "amount": "-16")",
         R"(field "amount": "-16" is more than the value holds (at most 15))"},
        {R"("kind": "Add", "valueType": "Dword", "amount": "0.5")",
         R"(field "amount": "0.5" is not a whole number, which an integer takes)"},
        {R"("kind": "Add", "valueType": "Dword", "amount": "H10")",
         R"(field "amount": "H10" is not a decimal number ("10", "-1", "0.5"; a whole one within 64 bits))"},
        {R"("kind": "Add", "valueType": "Dword", "amount": 5)", R"(field "amount": expected a string, got number)"},
        {R"("kind": "Add", "valueType": "Text", "amount": "1")",
         R"(field "amount": only a number can be added to: the valueType is an integer, Float, Double or Pointer)"},
        {R"("kind": "Add", "valueType": "Dword", "amount": "1", "active": true)",
         R"(field "active": an Add is not switched on: it adds each time it is triggered)"},
        {R"("kind": "SetValue", "valueType": "Dword", "amount": "1")", R"(field "amount": only an entry of kind Add has one)"},
        {R"("kind": "SetValue", "valueType": "Pointer", "value": "xyz")",
         R"(field "value": "xyz" is no address: 1 to 16 hexadecimal digits, with or without 0x or H ("7FF6A0001000"))"},
        {R"("kind": "SetValue", "valueType": "Pointer", "value": "0x12345678901234567")",
         R"(field "value": "0x12345678901234567" is no address: 1 to 16 hexadecimal digits, with or without 0x or H ("7FF6A0001000"))"},
        {R"("kind": "Swap", "valueType": "Pointer")",
         R"(field "valueType": a Swap writes bytes; a Pointer is a number, as wide as the game's pointers)"},
    };
    for (const Case& c : cases) {
        const auto result = parse(oneEntry(R"("address": "0x10000500", )" + c.fields));
        EXPECT_FALSE(result.description) << c.fields;
        ASSERT_FALSE(result.errors.empty()) << c.fields;
        EXPECT_EQ(result.errors[0], "entries[0] \"N\": " + c.error) << c.fields;
    }
    const auto injection = parse(oneEntry(R"("kind": "Injection", "bitStart": 1, "injection": {})"));
    EXPECT_TRUE(std::ranges::any_of(injection.errors, [](const std::string& e) {
        return e.starts_with("entries[0] \"N\": field \"bitStart\": an Injection entry has none");
    }));
}
