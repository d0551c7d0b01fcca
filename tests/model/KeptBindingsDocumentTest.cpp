/*
 * Checks the JSON file that keeps the hotkeys a player chose for one trainer. writeKeptBindings
 * makes the text from a KeptBindingsDocument, and readKeptBindings returns either the document or
 * the KeptBindingsProblem that stopped it. The tests cover a round trip, fields in another order,
 * a table of damaged documents with the problem expected for each, and nesting deep enough to
 * exhaust a reader that followed it by recursion.
 */
#include "model/KeptBindingsDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

using P = KeptBindingsProblem;

// On a refusal it records a failure and returns an empty document, so the calling test carries on
// to its own checks instead of ending in an exception.
KeptBindingsDocument readOk(std::string_view json) {
    auto result = readKeptBindings(json);
    if (const auto* problem = std::get_if<KeptBindingsProblem>(&result)) {
        ADD_FAILURE() << "refused with problem " << static_cast<int>(*problem);
        return {};
    }
    return std::get<KeptBindingsDocument>(std::move(result));
}

// The problem, or -1 for a document that was read.
int problemOf(std::string_view json) {
    const auto result = readKeptBindings(json);
    const auto* problem = std::get_if<KeptBindingsProblem>(&result);
    return problem != nullptr ? static_cast<int>(*problem) : -1;
}

TEST(KeptBindingsDocumentTest, WhatIsWrittenReadsBackWithEmptiedBindings) {
    KeptBindingsDocument document;
    document.targetProgram = "game.exe";
    document.trainerTitle = "Игра +3 \"полная\"";
    document.entries[3] = {"Здоровье", HotkeyBinding{2, {0x1D, 0x3B}}};
    // A binding with no keys is still written, as an empty list, and is not left out: the entry
    // has to come back with its count of 0.
    document.entries[5] = {"Money", HotkeyBinding{}}; // emptied by the player
    // Seven keys are the most a binding holds, as the list of eight refused further down shows.
    // The key 70000 does not fit 16 bits, and the empty name is allowed.
    document.entries[70000] = {"", HotkeyBinding{7, {1, 2, 3, 4, 5, 6, 255}}};
    // These codes are above 255, so they would be damaged if a key were kept in one byte; 0x108,
    // 0x109 and 0x100 are written as 264, 265 and 256.
    document.entries[8] = {"Pad", HotkeyBinding{3, {0x108, 0x109, 0x100}}}; // PAD_LB+PAD_RB+PAD_UP

    const std::string json = writeKeptBindings(document);
    EXPECT_NE(json.find("\"hotkey\":[]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"hotkey\":[264,265,256]"), std::string::npos) << json;
    const KeptBindingsDocument back = readOk(json);
    EXPECT_EQ(back, document);
    EXPECT_EQ(back.entries.at(5).hotkey.count, 0u);
}

TEST(KeptBindingsDocumentTest, ReadsADocumentByHand) {
    // The fields stand in the reverse of the usual order, with the entries ahead of the format and
    // version, so the reader must not depend on having seen those first.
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

TEST(KeptBindingsDocumentTest, RefusesDamagedDocumentsWithTheFirstProblem) {
    // Left without its closing brace so that a case can add fields after it. Used alone behind an
    // opening brace, it is the document that is cut off.
    const std::string head = R"("format": "trainer-bindings", "version": 1, "targetProgram": "p", "trainerTitle": "t")";
    const auto doc = [&](std::string_view entries) { return "{" + head + ", \"entries\": {" + std::string(entries) + "}}"; };
    struct Case {
        std::string json;
        KeptBindingsProblem problem;
    };
    const Case cases[] = {
        {"", P::NotJson},
        {"{" + head, P::NotJson},
        {"[]", P::NotAnObject},
        {"\"text\"", P::NotAnObject},
        {R"({"version": 1, "targetProgram": "p", "trainerTitle": "t"})", P::NotKeptBindings},
        {R"({"format": "trainer-ext", "version": 1, "targetProgram": "p", "trainerTitle": "t"})", P::NotKeptBindings},
        {R"({"format": "trainer-bindings", "version": 2, "targetProgram": "p", "trainerTitle": "t"})", P::OtherVersion},
        {R"({"format": "trainer-bindings", "targetProgram": "p", "trainerTitle": "t"})", P::OtherVersion},
        {R"({"format": "trainer-bindings", "version": 1, "trainerTitle": "t"})", P::NoTrainer},
        {R"({"format": "trainer-bindings", "version": 1, "targetProgram": "p"})", P::NoTrainer},
        {R"({"format": "trainer-bindings", "version": 1, "targetProgram": 5, "trainerTitle": "t"})", P::Misplaced},
        {R"({"format": "trainer-bindings", "version": "1", "targetProgram": "p", "trainerTitle": "t"})", P::Misplaced},
        {"{" + head + R"(, "extra": 1})", P::UnknownField},
        {doc(R"("0": {"name": "a", "hotkey": []})"), P::NotAnEntryKey},
        {doc(R"("01": {"name": "a", "hotkey": []})"), P::NotAnEntryKey},
        {doc(R"("4294967296": {"name": "a", "hotkey": []})"), P::NotAnEntryKey},
        {doc(R"("x": {"name": "a", "hotkey": []})"), P::NotAnEntryKey},
        {doc(R"("1": [])"), P::Misplaced},
        {doc(R"("1": {"hotkey": []})"), P::IncompleteEntry},
        {doc(R"("1": {"name": "a"})"), P::IncompleteEntry},
        {doc(R"("1": {"name": 3, "hotkey": []})"), P::Misplaced},
        {doc(R"("1": {"name": "a", "hotkey": "F1"})"), P::Misplaced},
        {doc(R"("1": {"name": "a", "hotkey": [272]})"), P::BadHotkey}, // past the game controller's keys
        {doc(R"("1": {"name": "a", "hotkey": [-1]})"), P::BadHotkey},
        {doc(R"("1": {"name": "a", "hotkey": [1.5]})"), P::BadHotkey},
        {doc(R"("1": {"name": "a", "hotkey": [[1]]})"), P::BadHotkey},
        {doc(R"("1": {"name": "a", "hotkey": [1, 2, 3, 4, 5, 6, 7, 8]})"), P::BadHotkey},
        {doc(R"("1": {"name": "a", "hotkey": [], "when": 0})"), P::UnknownField},
        {"{\"format\": \"trainer-bindings\", \"version\": 1, \"targetProgram\": \"\xC3\x28\", \"trainerTitle\": \"t\"}",
         P::NotJson},
        {R"({"format": "trainer-bindings", "version": 1, "targetProgram": "\ude00", "trainerTitle": "t"})", P::NotJson},
        {std::string(kMaxKeptBindingsBytes + 1, ' '), P::TooLarge},
    };
    // Only the first 200 characters go into the message, as one of the documents is longer than
    // the size limit.
    for (const Case& c : cases) {
        EXPECT_EQ(problemOf(c.json), static_cast<int>(c.problem)) << "document " << c.json.substr(0, 200);
    }
}

TEST(KeptBindingsDocumentTest, DeepNestingStopsAtTheFirstPlaceWithoutRoomForIt) {
    EXPECT_EQ(problemOf(std::string(100000, '[') + std::string(100000, ']')), static_cast<int>(P::NotAnObject));
    // The brackets are not closed here, yet the answer is Misplaced and not NotJson: reading stops
    // at the first bracket, where "format" needs a string, and does not reach the missing end.
    EXPECT_EQ(problemOf(R"({"format": )" + std::string(100000, '[')), static_cast<int>(P::Misplaced));
}

} // namespace
