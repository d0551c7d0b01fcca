#include "model/KeptBindingsDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

KeptBindingsDocument readOk(std::string_view json) {
    auto result = readKeptBindings(json);
    if (const auto* problem = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *problem;
        return {};
    }
    return std::get<KeptBindingsDocument>(std::move(result));
}

std::string problemOf(std::string_view json) {
    const auto result = readKeptBindings(json);
    const auto* problem = std::get_if<std::string>(&result);
    return problem != nullptr ? *problem : "(accepted)";
}

TEST(KeptBindingsDocumentTest, WhatIsWrittenReadsBackWithEmptiedBindings) {
    KeptBindingsDocument document;
    document.targetProgram = "game.exe";
    document.trainerTitle = "Игра +3 \"полная\"";
    document.entries[3] = {"Здоровье", HotkeyBinding{2, {0x1D, 0x3B}}};
    document.entries[5] = {"Money", HotkeyBinding{}}; // emptied by the player
    document.entries[70000] = {"", HotkeyBinding{7, {1, 2, 3, 4, 5, 6, 255}}};

    const std::string json = writeKeptBindings(document);
    EXPECT_NE(json.find("\"hotkey\": []"), std::string::npos) << json;
    const KeptBindingsDocument back = readOk(json);
    EXPECT_EQ(back, document);
    EXPECT_EQ(back.entries.at(5).hotkey.count, 0u);
}

TEST(KeptBindingsDocumentTest, ReadsADocumentByHand) {
    const KeptBindingsDocument d = readOk(R"({"entries": {"2": {"hotkey": [42], "name": "B"}},
        "trainerTitle": "T", "targetProgram": "p.exe", "version": 1, "format": "trainer-bindings"})");
    EXPECT_EQ(d.targetProgram, "p.exe");
    EXPECT_EQ(d.trainerTitle, "T");
    ASSERT_EQ(d.entries.size(), 1u);
    EXPECT_EQ(d.entries.at(2), (KeptBinding{"B", HotkeyBinding{1, {42}}}));
    // No entries at all is a file of no bindings.
    EXPECT_TRUE(readOk(R"({"format": "trainer-bindings", "version": 1, "targetProgram": "", "trainerTitle": ""})")
                    .entries.empty());
}

TEST(KeptBindingsDocumentTest, RefusesDamagedDocumentsWithAReason) {
    const std::string_view head = R"("format": "trainer-bindings", "version": 1, "targetProgram": "p", "trainerTitle": "t")";
    const auto doc = [&](std::string_view entries) {
        return "{" + std::string(head) + ", \"entries\": {" + std::string(entries) + "}}";
    };
    const std::string cases[][2] = {
        {"", "not valid JSON"},
        {"{" + std::string(head), "not valid JSON"},
        {"[]", "not a JSON object"},
        {"\"text\"", "not a JSON object"},
        {R"({"version": 1, "targetProgram": "p", "trainerTitle": "t"})", "not a file of kept bindings"},
        {R"({"format": "trainer-ext", "version": 1, "targetProgram": "p", "trainerTitle": "t"})",
         "not a file of kept bindings"},
        {R"({"format": "trainer-bindings", "version": 2, "targetProgram": "p", "trainerTitle": "t"})",
         "not of version 1"},
        {R"({"format": "trainer-bindings", "targetProgram": "p", "trainerTitle": "t"})", "not of version 1"},
        {R"({"format": "trainer-bindings", "version": 1, "trainerTitle": "t"})", "does not name its trainer"},
        {R"({"format": "trainer-bindings", "version": 1, "targetProgram": 5, "trainerTitle": "t"})",
         "\"targetProgram\" has a value of the wrong kind"},
        {"{" + std::string(head) + R"(, "extra": 1})", "unknown field \"extra\""},
        {doc(R"("0": {"name": "a", "hotkey": []})"), "not an entry key"},
        {doc(R"("01": {"name": "a", "hotkey": []})"), "not an entry key"},
        {doc(R"("4294967296": {"name": "a", "hotkey": []})"), "not an entry key"},
        {doc(R"("x": {"name": "a", "hotkey": []})"), "not an entry key"},
        {doc(R"("1": [])"), "entry 1 is not an object"},
        {doc(R"("1": {"hotkey": []})"), "entry 1 lacks its \"name\""},
        {doc(R"("1": {"name": "a"})"), "entry 1 lacks its \"hotkey\""},
        {doc(R"("1": {"name": 3, "hotkey": []})"), "\"name\" is not a string"},
        {doc(R"("1": {"name": "a", "hotkey": "F1"})"), "not a list of scan codes"},
        {doc(R"("1": {"name": "a", "hotkey": [256]})"), "256, which is not a scan code"},
        {doc(R"("1": {"name": "a", "hotkey": [-1]})"), "not a scan code"},
        {doc(R"("1": {"name": "a", "hotkey": [1.5]})"), "not a scan code"},
        {doc(R"("1": {"name": "a", "hotkey": [[1]]})"), "not a scan code"},
        {doc(R"("1": {"name": "a", "hotkey": [1, 2, 3, 4, 5, 6, 7, 8]})"), "more than 7 scan codes"},
        {doc(R"("1": {"name": "a", "hotkey": [], "when": 0})"), "entry 1: unknown field \"when\""},
        {"{\"format\": \"trainer-bindings\", \"version\": 1, \"targetProgram\": \"\xC3\x28\", \"trainerTitle\": \"t\"}",
         "not valid JSON"},
        {std::string(kMaxKeptBindingsBytes + 1, ' '), "larger than 4 MB"},
    };
    for (const auto& [json, reason] : cases) {
        EXPECT_NE(problemOf(json).find(reason), std::string::npos)
            << "document " << json.substr(0, 200) << "\nproblem: " << problemOf(json);
    }
}

TEST(KeptBindingsDocumentTest, DeepNestingStopsAtTheFirstPlaceWithoutRoomForIt) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_NE(problemOf(deep).find("not a JSON object"), std::string::npos);
    const std::string nested = R"({"format": )" + std::string(100000, '[');
    EXPECT_NE(problemOf(nested).find("wrong kind"), std::string::npos);
}

} // namespace
