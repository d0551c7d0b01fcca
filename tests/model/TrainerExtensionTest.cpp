#include "model/TrainerExtension.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

TrainerExtension readOk(std::string_view json) {
    auto result = readTrainerExtension(json);
    if (const auto* problem = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *problem;
        return {};
    }
    return std::get<TrainerExtension>(std::move(result));
}

std::string problemOf(std::string_view json) {
    const auto result = readTrainerExtension(json);
    const auto* problem = std::get_if<std::string>(&result);
    return problem != nullptr ? *problem : "(accepted)";
}

TEST(TrainerExtensionTest, WhatIsWrittenReadsBack) {
    TrainerExtension extension;
    EntryExtension chain;
    chain.addressText = "[[game.exe+0x1A2B3C]+10]+8";
    chain.address = std::get<AddressExpression>(parseAddressExpression(*chain.addressText));
    extension.entries[3] = chain;
    EntryExtension keys;
    keys.hotkey = HotkeyBinding{2, {0x1D, 0x3B}};
    extension.entries[12] = keys;
    EntryExtension pad; // PAD_LB+PAD_RB+PAD_Y: the game controller's keys, the highest included
    pad.hotkey = HotkeyBinding{3, {0x108, 0x109, 0x10F}};
    extension.entries[13] = pad;

    const std::string json = writeTrainerExtension(extension);
    EXPECT_NE(json.find("\"[[game.exe+0x1A2B3C]+10]+8\""), std::string::npos) << "the text as written: " << json;
    EXPECT_NE(json.find("271"), std::string::npos) << json;
    EXPECT_NE(json.find("\"version\": 2"), std::string::npos) << "a runtime that knows no controller refuses it by its version";
    EXPECT_EQ(readOk(json), extension);
}

// Texts the archive's code page cannot hold travel in UTF-8 as version 3, the
// lowest version that holds them, also when nothing else needs version 2; a
// document without them is written as before.
TEST(TrainerExtensionTest, NamesAndInfoTextsInUtf8AreVersionThree) {
    TrainerExtension extension;
    EntryExtension named;
    named.name = "Здоровье ⚠ 体力";
    extension.entries[2] = named;
    extension.info[0] = "ゲーム +3";                      // trainerTitle
    extension.info[1] = "Première ligne\r\nseconde ligne"; // trainerComment
    const std::string json = writeTrainerExtension(extension);
    EXPECT_NE(json.find("\"version\": 3"), std::string::npos) << json;
    EXPECT_EQ(readOk(json), extension);

    EntryExtension plain;
    plain.hotkey = HotkeyBinding{1, {0x3B}};
    const TrainerExtension older{{{1, plain}}, {}};
    EXPECT_EQ(writeTrainerExtension(older),
              "{\n  \"format\": \"trainer-ext\",\n  \"version\": 1,\n  \"entries\": {\n    \"1\": {\n      \"hotkey\": [\n"
              "        59\n      ]\n    }\n  }\n}\n");

    const struct {
        const char* document;
        const char* problem;
    } refused[] = {
        {R"({"format": "trainer-ext", "version": 2, "entries": {"1": {"name": "x"}}})",
         "entry 1: \"name\" needs version 3 of the document"},
        {R"({"format": "trainer-ext", "version": 2, "info": {"trainerTitle": "x"}, "entries": {}})",
         "\"info\" needs version 3 of the document"},
        {R"({"format": "trainer-ext", "version": 3, "entries": {"1": {"name": "a\nb"}}})",
         "entry 1: \"name\" holds a control character"},
        {R"({"format": "trainer-ext", "version": 3, "info": {"trainerTitle": "a\u0000b"}, "entries": {}})",
         "info: \"trainerTitle\" holds a NUL character"},
        {R"({"format": "trainer-ext", "version": 3, "info": {"title": "x"}, "entries": {}})",
         "info: unknown field \"title\""},
        {R"({"format": "trainer-ext", "version": 3, "info": {"authorName": "a", "authorName": "b"}, "entries": {}})",
         "info: the field \"authorName\" appears twice"},
        {R"({"format": "trainer-ext", "version": 3, "info": {"authorName": 5}, "entries": {}})",
         "info: \"authorName\" is not a string"},
        {R"({"format": "trainer-ext", "version": 3, "info": [], "entries": {}})", "\"info\" is not an object"},
        {R"({"format": "trainer-ext", "version": 3, "entries": {"1": {"name": 5}}})", "entry 1: \"name\" is not a string"},
        {R"({"format": "trainer-ext", "version": 3, "info": {}, "info": {}, "entries": {}})",
         "the field \"info\" appears twice"},
    };
    for (const auto& c : refused) {
        EXPECT_NE(problemOf(c.document).find(c.problem), std::string::npos) << c.document << ": " << problemOf(c.document);
    }
}

TEST(TrainerExtensionTest, ReadsADocumentByHand) {
    const TrainerExtension e = readOk(R"({"format": "trainer-ext", "version": 1, "entries": {
        "1": {"address": "aob(game.exe, 90 ?? C3)+1"}, "2": {"hotkey": [42]}, "7": {}}})");
    ASSERT_EQ(e.entries.size(), 3u);
    EXPECT_EQ(e.entries.at(1).addressText, "aob(game.exe, 90 ?? C3)+1");
    ASSERT_TRUE(e.entries.at(1).address.has_value());
    EXPECT_EQ(e.entries.at(1).address->terms.size(), 2u);
    EXPECT_EQ(e.entries.at(2).hotkey, (HotkeyBinding{1, {42}}));
    EXPECT_EQ(e.entries.at(7), EntryExtension{});
}

TEST(TrainerExtensionTest, RefusesDamagedDocumentsAndOtherVersionsWithAReason) {
    struct Case {
        std::string_view json;
        std::string_view reason;
    };
    const Case cases[] = {
        {"", "not valid JSON"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {)", "not valid JSON"},
        {"[]", "not a JSON object"},
        {R"({"version": 1, "entries": {}})", "not a trainer extension"},
        {R"({"format": "other", "version": 1})", "not a trainer extension"},
        {R"({"format": "trainer-ext"})", "no version"},
        {R"({"format": "trainer-ext", "version": 6, "entries": {}})", "version 6 is not one this runtime reads"},
        {R"({"format": "trainer-ext", "version": 0, "entries": {}})", "version 0 is not one this runtime reads"},
        {R"({"format": "trainer-ext", "version": "1"})", "no version"},
        {R"({"format": "trainer-ext", "version": 1, "extra": 1})", "unknown field \"extra\""},
        {R"({"format": "trainer-ext", "version": 1, "entries": []})", "\"entries\" is not an object"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"01": {}}})", "not an entry key"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"0": {}}})", "not an entry key"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"4294967296": {}}})", "not an entry key"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"x": {}}})", "not an entry key"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": 5}})", "entry 1 is not an object"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {"address": 5}}})", "not a string"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {"address": "game.exe+"}}})",
         "entry 1: \"address\" column 10"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {"hotkey": []}}})", "1 to 7 key codes"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {"hotkey": [1,2,3,4,5,6,7,8]}}})",
         "1 to 7 key codes"},
        // Past the game controller's keys (256 to 271), and a game controller's key in version 1.
        {R"({"format": "trainer-ext", "version": 2, "entries": {"1": {"hotkey": [272]}}})",
         "holds 272, which is not a key code (a scan code 1 to 255, or 256 to 271 for a game controller)"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {"hotkey": [256]}}})",
         "entry 1: \"hotkey\" needs version 2 of the document"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {"hotkey": [-1]}}})", "not a key code"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {"hotkey": [1.5]}}})", "not a key code"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {"hotkey": [0]}}})",
         "entry 1: \"hotkey\" holds 0, which is not a key code"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {"hotkey": [29, 59, 29]}}})",
         "entry 1: \"hotkey\" names key code 29 twice"},
        // A repeated name would silently replace what came before it.
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {}, "2": {}, "1": {"hotkey": [2]}}})",
         "entry 1 appears twice"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {"address": "a.exe+1", "address": "a.exe+2"}}})",
         "entry 1: the field \"address\" appears twice"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {"hotkey": [2], "hotkey": [3]}}})",
         "entry 1: the field \"hotkey\" appears twice"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {}, "entries": {"1": {}}})",
         "the field \"entries\" appears twice"},
        {R"({"format": "trainer-ext", "version": 1, "version": 1, "entries": {}})", "the field \"version\" appears twice"},
        {R"({"format": "trainer-ext", "format": "trainer-ext", "version": 1})", "the field \"format\" appears twice"},
        {R"({"format": "trainer-ext", "version": 1.0, "entries": {}})", "\"version\" is not a whole number"},
        {R"({"format": "trainer-ext", "version": 18446744073709551615, "entries": {}})",
         "\"version\" is 18446744073709551615, which is not a version number"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {"colour": "red"}}})", "unknown field"},
        // Half a surrogate pair in a module's name: written out, it would not read back.
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {"address": "g\udcbb.exe+1"}}})",
         "half of a surrogate pair"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(problemOf(c.json).find(c.reason), std::string::npos) << c.json << " -> " << problemOf(c.json);
    }
    EXPECT_NE(problemOf(std::string(kMaxTrainerExtensionBytes + 1, ' ')).find("larger than"), std::string::npos);
}

} // namespace
