#include "trainer-pack/inspect/InspectReport.h"
#include "trainer-pack/description/TrainerDescription.h"
#include "model/CodePage.h"
#include "model/Trainer.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

std::string oneEntry(const std::string& fields) {
    return R"({"info": {"trainerTitle": "T", "targetProgram": "game.exe"}, "entries": [{)" + fields + "}]}";
}

std::string bytesOf(const ConfirmedAdress& r) {
    std::vector<uint8_t> bytes;
    if (holdsBytes(r.valueType)) {
        for (const std::byte b : r.bytes->bytes()) {
            bytes.push_back(static_cast<uint8_t>(b));
        }
    } else {
        bytes.assign(r.value.begin(), r.value.begin() + inlineValueWidth(r.valueType));
    }
    return hexBytes(bytes);
}

class TrainerDescriptionTest : public ::testing::Test {
protected:
    DescriptionResult parse(const std::string& json) { return parseDescription(json, 1251, *codePage); }
    std::unique_ptr<CodePage> codePage = codePageFor(1251);
};

} // namespace

TEST_F(TrainerDescriptionTest, FieldsBecomeTheRecordAndInfoInTheCodePage) {
    const auto result = parse(R"({
        // comments are allowed
        "info": {"trainerTitle": "Тест", "targetProgram": "game.exe", "authorName": "Я"},
        "entries": [
            {"name": "Жизни", "address": "0x00401000", "valueType": "Dword", "value": "100",
             "kind": "Swap", "groupRole": "Head", "groupId": 7, "indirect": true, "active": true},
            {"name": "B", "address": 4198400, "valueType": "Text", "textEncoding": "Utf16", "value": "AB",
             "kind": "Toggle", "groupRole": "Loose"}
        ]})");
    ASSERT_TRUE(result.description) << (result.errors.empty() ? "" : result.errors[0]);
    const auto& d = *result.description;
    EXPECT_EQ(d.info.trainerTitle, "\xD2\xE5\xF1\xF2"); // "Тест" in Windows-1251
    EXPECT_EQ(d.info.authorName, "\xDF");
    EXPECT_EQ(d.info.trainerComment, "");
    ASSERT_EQ(d.entries.size(), 2u);
    const auto& a = d.entries[0];
    EXPECT_EQ(a.name, "\xC6\xE8\xE7\xED\xE8");
    EXPECT_EQ(a.address, 0x00401000u);
    EXPECT_EQ(a.flags, 2u | 1u << 2 | kIndirectFlag);
    EXPECT_EQ(a.groupId, 7u);
    EXPECT_EQ(a.active, 1);
    EXPECT_EQ(bytesOf(a), "64 00 00 00");
    const auto& b = d.entries[1];
    EXPECT_EQ(b.address, 4198400u);
    EXPECT_EQ(b.flags, 1u | 3u << 2);
    EXPECT_EQ(b.textEncoding, 1);
    EXPECT_EQ(bytesOf(b), "41 00 42 00");
    EXPECT_TRUE(result.warnings.empty());
}

TEST_F(TrainerDescriptionTest, ValueTextIsEncodedAsTheValueBoxDoesOrRefusedWhenItWouldSurpriseTheAuthor) {
    struct Case {
        const char* type;
        const char* text;
        const char* bytes; // nullptr: refused, and the message contains `refusal`
        const char* refusal = "";
    };
    const Case cases[] = {
        {"Byte", "255", "FF"},
        {"Byte", "-1", "FF"},
        {"Byte", "hFF", "FF"},
        {"Word", "H1234", "34 12"},
        {"Dword", "H0x10", "10 00 00 00"},
        {"Byte", "300", nullptr, "out of range for a Byte (-128 to 255)"},
        {"Byte", "H1FF", nullptr, "does not fit a Byte"},
        {"Dword", "12abc", nullptr, "is not a decimal number"},
        {"Dword", " 5", nullptr, "is not a decimal number"},
        {"Qword", "-2", "FE FF FF FF FF FF FF FF"},
        {"Qword", "H10", nullptr, "\"H\" prefix is not accepted for a Qword"},
        {"Qword", "9223372036854775808", nullptr, "out of range for a Qword"},
        {"Float", "1.5", "00 00 C0 3F"},
        {"Float", "1,5", nullptr, "not a decimal real"},
        {"Float", "1e39", nullptr, "out of range for a Float"},
        {"Float", "3.4028235e38", "FF FF 7F 7F"}, // rounds to the largest float, as inspect prints it
        {"Double", "2.5", "00 00 00 00 00 00 04 40"},
        {"Double", "1e309", nullptr, "out of range for a Double"},
        {"Text", "Abc", "41 62 63"},
        {"ByteString", "a0ff", "A0 FF"},
        {"ByteString", "/A41", "41 41"},
        {"ByteString", "ABC", nullptr, "odd number of characters"},
        {"ByteString", "/a41", nullptr, "turns escaped letters to upper case"},
        {"ByteString", "G1", nullptr, "neither two hexadecimal digits"},
        {"ByteString", "9 90", nullptr, "neither two hexadecimal digits"},
        {"Dword", "", nullptr, "the text is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " \"" + c.text + "\"");
        const auto result = parse(oneEntry(std::string(R"("name": "N", "address": 1, "kind": "SetValue", "valueType": ")") +
                                           c.type + R"(", "value": ")" + c.text + "\""));
        if (c.bytes != nullptr) {
            ASSERT_TRUE(result.description) << result.errors[0];
            EXPECT_EQ(bytesOf(result.description->entries[0]), c.bytes);
        } else {
            ASSERT_EQ(result.errors.size(), 1u);
            EXPECT_NE(result.errors[0].find(R"(entries[0] "N": field "value": )"), std::string::npos) << result.errors[0];
            EXPECT_NE(result.errors[0].find(c.refusal), std::string::npos) << result.errors[0];
        }
    }
}

TEST_F(TrainerDescriptionTest, OemTextNeedsCharactersOfTheOemPartner) {
    const auto ok = parse(oneEntry(
        R"("name": "N", "address": 1, "kind": "SetValue", "valueType": "Text", "textEncoding": "Oem", "value": "Жук")"));
    ASSERT_TRUE(ok.description);
    EXPECT_EQ(bytesOf(ok.description->entries[0]), "86 E3 AA"); // code page 866
    // "‰" is in 1251 but not in 866.
    const auto refused = parse(oneEntry(
        R"("name": "N", "address": 1, "kind": "SetValue", "valueType": "Text", "textEncoding": "Oem", "value": "‰")"));
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_NE(refused.errors[0].find("OEM code page"), std::string::npos) << refused.errors[0];
}

TEST_F(TrainerDescriptionTest, EveryProblemIsReportedNotJustTheFirst) {
    const auto result = parse(R"({"info": {"trainerTitle": 5}, "entries": [
        {"name": "A", "address": -1, "valueType": "Dword", "kind": "Set"},
        7,
        {"address": 1, "valueType": "Byte", "kind": "Inert", "extra": 1}
    ], "more": true})");
    EXPECT_FALSE(result.description);
    const std::vector<std::string> expected = {
        R"(description: field "more": unknown field; known fields are info, entries, architecture)",
        R"(info: field "trainerTitle": expected a string, got number)",
        R"(info: field "targetProgram": missing)",
        R"(entries[0] "A": field "kind": unknown kind "Set" (one of SetValue, Toggle, Swap, Inert, Freeze or Injection))",
        R"(entries[0] "A": field "address": -1 is out of range (0 to 4294967295))",
        R"(entries[1]: expected an object, got number)",
        R"(entries[2]: field "extra": unknown field; known fields are name, address, valueType, value, kind, groupRole, groupId, indirect, textEncoding, active, hotkey, original, injection)",
        R"(entries[2]: field "name": missing)",
    };
    EXPECT_EQ(result.errors, expected);
}

TEST_F(TrainerDescriptionTest, AFieldNameInTheWrongCaseGetsASuggestion) {
    const auto result = parse(oneEntry(R"("name": "N", "address": 1, "kind": "Inert", "valueType": "Byte", "GroupId": 2)"));
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0], R"(entries[0] "N": field "GroupId": unknown field; did you mean "groupId"?)");
}

TEST_F(TrainerDescriptionTest, AMemberWithoutAHeadIsAWarning) {
    const auto result = parse(
        oneEntry(R"("name": "M", "address": 1, "kind": "Toggle", "valueType": "Byte", "groupRole": "Member", "groupId": 4)"));
    ASSERT_TRUE(result.description);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0], R"(entries[0] "M": a Member of group 4, which has no Head: nothing can trigger it)");
}

TEST_F(TrainerDescriptionTest, MoreEntriesThanTheRuntimeLoadsAreRefused) {
    std::string entries;
    for (int32_t i = 0; i <= Trainer::kMaxEntries; ++i) {
        entries += i == 0 ? "{}" : ",{}";
    }
    const auto result = parse(R"({"info": {"trainerTitle": "T", "targetProgram": "game.exe"}, "entries": [)" + entries + "]}");
    EXPECT_FALSE(result.description);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0], R"(description: field "entries": 100001 entries is more than the runtime loads (100000))");
}

TEST_F(TrainerDescriptionTest, BrokenJsonSaysWhere) {
    const auto result = parse("{\"info\": {}\n,,}");
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0].rfind("not valid JSON: line 2, column 2", 0), 0u) << result.errors[0];
    const auto overflow = parse(R"({"info": 1e999})");
    ASSERT_EQ(overflow.errors.size(), 1u);
    EXPECT_EQ(overflow.errors[0], "not valid JSON: number overflow parsing '1e999'");
}

TEST_F(TrainerDescriptionTest, AnAddressIsAFixedAddressOrAnExpressionForTheExtension) {
    struct Case {
        const char* address;     // the JSON value
        uint32_t archive;        // the address the archive holds
        bool expression;         // the extension holds the text as written
    };
    const Case cases[] = {
        // What the archive holds by itself, as ever.
        {"4198400", 0x401000, false},
        {R"("0x00401000")", 0x401000, false},
        {R"("0X401000")", 0x401000, false},
        {R"("0xFFFFFFFF")", 0xFFFFFFFF, false},
        {"4294967295", 0xFFFFFFFF, false},
        // One number of at most 32 bits, written as in an expression.
        {R"("401000")", 0x401000, false},
        {R"(" 401000 ")", 0x401000, false},
        {R"("0")", 0, false},
        // Everything else.
        {R"("game.exe+1A2B3C")", 0, true},
        {R"("[[game.exe+0x1A2B3C]+10]+8")", 0, true},
        {R"("7FF6A0001000")", 0, true},
        {R"("0x100000000")", 0, true}, // more than 32 bits: an absolute 64-bit address
        {R"("aob(game.exe, 89 83 ?? ?? ?? ?? 8B 45)+2")", 0, true},
        {R"("[aob(game.exe, 48 8B 05 ?? ?? ?? ??)+3]")", 0, true},
        {R"("401000-10")", 0, true},
        {R"("-10")", 0, true},
        {R"("[401000]")", 0, true},
        {R"("\"my game.exe\"+10")", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const auto result = parse(oneEntry(std::string(R"("name": "N", "kind": "SetValue", "valueType": "Dword", "address": )") +
                                           c.address));
        ASSERT_TRUE(result.description) << result.errors[0];
        EXPECT_EQ(result.description->entries[0].address, c.archive);
        const auto& extension = result.description->extension.entries;
        ASSERT_EQ(extension.size(), c.expression ? 1u : 0u);
        if (c.expression) {
            const auto& entry = extension.at(1);
            EXPECT_EQ(nlohmann::json(*entry.addressText).dump(), c.address); // the text as written
            ASSERT_TRUE(entry.address);
            EXPECT_EQ(*entry.address, std::get<AddressExpression>(parseAddressExpression(*entry.addressText)));
            EXPECT_FALSE(entry.hotkey);
        }
    }
}

TEST_F(TrainerDescriptionTest, ABadAddressNamesTheColumnInCharacters) {
    struct Case {
        const char* address; // the JSON value
        const char* message; // after `entries[0] "Health": field "address": `
    };
    const Case cases[] = {
        {R"("game.exe+")", "column 10: the expression ends"},
        {R"("[game.exe+10")", "column 13: expected ']' to close the '[' at column 1"},
        {R"("game.exe+10]")", "column 12: ']' without a matching '['"},
        {R"("")", "column 1: the expression ends"},
        {R"("0x12G")", "column 1: \"0x12G\" is not a hexadecimal number"},
        {R"x("aob(game.exe, 8 9)")x", "column 15: \"8\" is not a whole number of bytes"},
        {R"("1+10000000000000000")", "column 3: the number 10000000000000000 does not fit in 64 bits"},
        {R"("игра.exe+10")", "column 1: unexpected 'и'; a module name with other characters"},
        // Columns count characters, not the bytes of their UTF-8.
        {R"("\"игра.exe\"+*")", "column 12: unexpected '*'"},
        {"-1", "-1 is out of range (0 to 4294967295)"},
        {"4294967296", "4294967296 is out of range (0 to 4294967295)"},
        {"1.5", "expected a whole number, got 1.5"},
        {"true", "expected a number or an address text like \"0x00401000\" or \"game.exe+1A2B3C\", got boolean"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const auto result = parse(oneEntry(
            std::string(R"("name": "Health", "kind": "SetValue", "valueType": "Dword", "address": )") + c.address));
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0].rfind(std::string(R"(entries[0] "Health": field "address": )") + c.message, 0), 0u)
            << result.errors[0];
        EXPECT_FALSE(result.description);
    }
}

TEST_F(TrainerDescriptionTest, IndirectGoesWithAFixedAddressOnly) {
    const auto refused = parse(
        oneEntry(R"("name": "Lives", "address": "[game.exe+10]+4", "kind": "SetValue", "valueType": "Dword", "indirect": true)"));
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_EQ(refused.errors[0], R"(entries[0] "Lives": field "indirect": true cannot go with an address expression; )"
                                 R"(write the pointer as [ ] in the expression: "[[game.exe+10]+4]")");

    const auto fixed = parse(
        oneEntry(R"("name": "Lives", "address": "401000", "kind": "SetValue", "valueType": "Dword", "indirect": true)"));
    ASSERT_TRUE(fixed.description);
    EXPECT_TRUE(fixed.description->entries[0].indirect());
    EXPECT_EQ(fixed.description->entries[0].address, 0x401000u);
    const auto notIndirect = parse(
        oneEntry(R"("name": "Lives", "address": "game.exe+10", "kind": "SetValue", "valueType": "Dword", "indirect": false)"));
    EXPECT_TRUE(notIndirect.description);
}

TEST_F(TrainerDescriptionTest, TheExtensionIsKeyedByArchiveOrder) {
    const auto result = parse(R"({"info": {"trainerTitle": "T", "targetProgram": "game.exe"}, "entries": [
        {"name": "A", "address": 1, "valueType": "Byte", "kind": "Inert"},
        {"name": "B", "address": "game.exe+8", "valueType": "Byte", "kind": "Toggle"},
        {"name": "C", "address": "0x10", "valueType": "Byte", "kind": "Toggle"},
        {"name": "D", "address": "[GAME.EXE+8]", "valueType": "Byte", "kind": "Toggle"}
    ]})");
    ASSERT_TRUE(result.description);
    const auto& extension = result.description->extension.entries;
    ASSERT_EQ(extension.size(), 2u);
    EXPECT_EQ(extension.at(2).addressText, "game.exe+8");
    EXPECT_EQ(extension.at(4).addressText, "[GAME.EXE+8]");
}

TEST_F(TrainerDescriptionTest, AHotkeyGoesIntoTheExtensionByKeyAlongsideAnExpression) {
    const auto result = parse(R"({"info": {"trainerTitle": "T", "targetProgram": "game.exe"}, "entries": [
        {"name": "A", "address": 1, "valueType": "Byte", "kind": "Toggle", "hotkey": "LCTRL+F1"},
        {"name": "B", "address": 2, "valueType": "Byte", "kind": "Toggle", "hotkey": "PAD_LB + PAD_RB + PAD_UP"},
        {"name": "C", "address": "game.exe+8", "valueType": "Byte", "kind": "Toggle", "hotkey": "lalt + num+"},
        {"name": "D", "address": 3, "valueType": "Byte", "kind": "Toggle", "groupRole": "Head", "groupId": 2,
         "hotkey": "F5"},
        {"name": "E", "address": 4, "valueType": "Byte", "kind": "Toggle", "groupRole": "Member", "groupId": 2}
    ]})");
    ASSERT_TRUE(result.description) << result.errors[0];
    const auto& extension = result.description->extension.entries;
    ASSERT_EQ(extension.size(), 4u);
    const HotkeyBinding pad{3, {0x108, 0x109, 0x100}}; // the game controller's keys, which no archive holds
    EXPECT_EQ(extension.at(2).hotkey, pad);
    HotkeyBinding ctrlF1;
    ctrlF1.count = 2;
    ctrlF1.keys[0] = 0x1D;
    ctrlF1.keys[1] = 0x3B;
    EXPECT_EQ(extension.at(1).hotkey, ctrlF1);
    EXPECT_FALSE(extension.at(1).address);
    HotkeyBinding altNumPlus;
    altNumPlus.count = 2;
    altNumPlus.keys[0] = 0x38;
    altNumPlus.keys[1] = 0x4E;
    EXPECT_EQ(extension.at(3).hotkey, altNumPlus);
    EXPECT_EQ(extension.at(3).addressText, "game.exe+8");
    ASSERT_TRUE(extension.at(4).hotkey);
    EXPECT_EQ(extension.at(4).hotkey->keys[0], 0x3F);
    // The archive records are what they are without a hotkey.
    EXPECT_EQ(result.description->entries[0].address, 1u);
}

TEST_F(TrainerDescriptionTest, ABadHotkeyNamesTheEntryAndTheField) {
    const struct {
        const char* hotkey; // JSON
        const char* message;
    } cases[] = {
        {R"("CTRL+F1")", R"(entries[0] "N": field "hotkey": unknown key name "CTRL")"},
        {R"("LCTRL+F1+LCTRL")", R"(entries[0] "N": field "hotkey": LCTRL appears twice)"},
        {R"("A+B+C+D+E+F+G+H")", R"(entries[0] "N": field "hotkey": more than 7 keys)"},
        {R"("")", R"(entries[0] "N": field "hotkey": the hotkey is empty (leave the field out for none))"},
        {R"("LCTRL F1")", R"(entries[0] "N": field "hotkey": key names are joined with '+')"},
        {R"([29, 59])", R"(entries[0] "N": field "hotkey": expected a text like "LCTRL+F1", got array)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hotkey);
        const auto result = parse(
            oneEntry(std::string(R"("name": "N", "address": 1, "kind": "Toggle", "valueType": "Byte", "hotkey": )") +
                     c.hotkey));
        EXPECT_FALSE(result.description);
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_TRUE(result.errors[0].starts_with(c.message)) << result.errors[0];
    }
}

TEST_F(TrainerDescriptionTest, AMemberCannotCarryAHotkey) {
    const auto result = parse(R"({"info": {"trainerTitle": "T", "targetProgram": "game.exe"}, "entries": [
        {"name": "Head", "address": 1, "valueType": "Byte", "kind": "Toggle", "groupRole": "Head", "groupId": 4},
        {"name": "M", "address": 2, "valueType": "Byte", "kind": "Toggle", "groupRole": "Member", "groupId": 4,
         "hotkey": "F2"}
    ]})");
    EXPECT_FALSE(result.description);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0], R"(entries[1] "M": field "hotkey": a Member has no row of its own to bind; )"
                                R"(give the hotkey to the Head of group 4)");
}
