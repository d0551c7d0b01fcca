#include "trainer-pack/inspect/PlaceReport.h"
#include "trainer-pack/description/TrainerDescription.h"
#include "trainer-pack/description/TrainerPackaging.h"
#include "fakes/FakeProcessMemory.h"
#include "fakes/FakeTargetModules.h"
#include "model/ByteSource.h"
#include "model/CodePage.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

constexpr uint64_t kBase = 0x140000000;

void mapU64(FakeProcessMemory& memory, uint64_t address, uint64_t v) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 8; ++i) {
        bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    memory.map(address, bytes);
}

// The inspection of a trainer whose entries have the addresses `addresses`, named "E1", "E2", ...
Inspection inspected(std::initializer_list<std::string_view> addresses) {
    std::string json = R"({"info": {"trainerTitle": "T", "targetProgram": "game.exe"}, "entries": [)";
    int n = 0;
    for (const auto a : addresses) {
        if (++n > 1) {
            json += ',';
        }
        json += R"({"name": "E)";
        json += std::to_string(n);
        json += R"(", "valueType": "Dword", "kind": "SetValue", "address": )";
        json += a;
        json += '}';
    }
    json += "]}";
    const auto codePage = codePageFor(1251);
    const auto parsed = parseDescription(json, 1251, *codePage);
    EXPECT_TRUE(parsed.description) << parsed.errors.front();
    const TrainerPayloads payloads = assemblePayloads(*parsed.description);
    MemorySource archive(payloads.archive);
    return inspectTrainer(archive, payloads.extension, *codePage);
}

std::string printed(const Resolution& r) {
    std::ostringstream out;
    printResolution(r, out);
    return out.str();
}

} // namespace

TEST(PlaceReportTest, ResolvesEachExpressionEntryOrSaysWhyNot) {
    const Inspection trainer = inspected({
        R"("0x00401000")",                  // fixed: not an expression, not resolved here
        R"("game.exe+10")",                 // module + offset
        R"("[GAME.EXE+20]+8")",             // one pointer
        R"("[[game.exe+20]+8]+4")",         // the second pointer is null
        R"("[[game.exe+30]]")",             // the second pointer cannot be read
        R"("other.dll+4")",                 // a module that is not loaded
        R"("aob(game.exe, 4D 5A ?? 00)+3")",  // found at the image's start
        R"x("aob(game.exe, 11 22 33)")x",  // nowhere in the image
        R"x("aob(other.dll, 90)")x",       // its module is not loaded
    });
    FakeProcessMemory memory;
    memory.map(kBase, {0x4D, 0x5A, 0x90, 0x00});
    mapU64(memory, kBase + 0x20, 0x7FF000001000);
    mapU64(memory, 0x7FF000001008, 0);
    mapU64(memory, kBase + 0x30, 0x7FF000002000);
    memory.map(kBase + 0x1000 - 8, std::vector<uint8_t>(8, 0x00)); // the image's last bytes
    const auto modules = std::make_shared<FakeTargetModules>(8);
    modules->load("Game.exe", kBase, 0x1000);

    const Resolution r = resolvePlaces(trainer, 4242, memory, modules);
    EXPECT_EQ(r.processId, 4242u);
    EXPECT_EQ(r.pointerBytes, 8u);
    EXPECT_EQ(printed(r), "resolve: process 4242, 64-bit (8-byte pointers)\n"
                          "  module game.exe at 0x0000000140000000\n"
                          "  module other.dll: not loaded\n"
                          "  pattern aob(game.exe, 4D 5A ?? 00) at 0x0000000140000000 (game.exe+0x0)\n"
                          "  pattern aob(game.exe, 11 22 33): not found\n"
                          "  pattern aob(other.dll, 90): not searched, the module is not loaded\n"
                          "  entry 2 \"E2\": game.exe+10 = 0x0000000140000010\n"
                          "  entry 3 \"E3\": [GAME.EXE+20]+8 = 0x00007FF000001008\n"
                          "  entry 4 \"E4\": [[game.exe+20]+8]+4: not resolved: the pointer at 0x00007FF000001008 "
                          "(level 2) is null\n"
                          "  entry 5 \"E5\": [[game.exe+30]]: not resolved: the pointer at 0x00007FF000002000 "
                          "(level 2) cannot be read\n"
                          "  entry 6 \"E6\": other.dll+4: not resolved: module \"other.dll\" is not loaded\n"
                          "  entry 7 \"E7\": aob(game.exe, 4D 5A ?? 00)+3 = 0x0000000140000003\n"
                          "  entry 8 \"E8\": aob(game.exe, 11 22 33): not resolved: pattern aob(game.exe, 11 22 33) "
                          "is not found in module \"game.exe\"\n"
                          "  entry 9 \"E9\": aob(other.dll, 90): not resolved: pattern aob(other.dll, 90) is not "
                          "searched: module \"other.dll\" is not loaded\n");

    const auto json = resolutionJson(r);
    EXPECT_EQ(json["modules"], nlohmann::ordered_json::parse(
                                   R"([{"name": "game.exe", "base": "0x0000000140000000"},
                                       {"name": "other.dll", "base": null}])"));
    EXPECT_EQ(json["patterns"][0]["match"], "0x0000000140000000");
    EXPECT_EQ(json["patterns"][1]["match"], nullptr);
    ASSERT_EQ(json["entries"].size(), 8u);
    EXPECT_EQ(json["entries"][1], nlohmann::ordered_json::parse(R"({
        "key": 3, "name": "E3", "expression": "[GAME.EXE+20]+8", "address": "0x00007FF000001008",
        "failure": null, "why": null, "level": null, "pointerAt": null})"));
    EXPECT_EQ(json["entries"][2], nlohmann::ordered_json::parse(R"({
        "key": 4, "name": "E4", "expression": "[[game.exe+20]+8]+4", "address": null,
        "failure": "nullPointer", "why": "the pointer at 0x00007FF000001008 (level 2) is null",
        "level": 2, "pointerAt": "0x00007FF000001008"})"));
    EXPECT_EQ(json["entries"][4]["failure"], "moduleAbsent");
    EXPECT_EQ(json["entries"][6]["failure"], "patternAbsent");
}

TEST(PlaceReportTest, A32BitTargetReadsFourBytePointersAndShowsEightDigits) {
    const Inspection trainer = inspected({R"("[game.exe+10]+4")", R"("FFFFFFFF+2")"});
    FakeProcessMemory memory;
    memory.mapU32(0x00400010, 0x00A00000);
    mapU64(memory, 0x00400014, 0xFFFFFFFFFFFFFFFF); // beyond the pointer: never read
    const auto modules = std::make_shared<FakeTargetModules>(4);
    modules->load("game.exe", 0x00400000, 0x1000);

    const Resolution r = resolvePlaces(trainer, 7, memory, modules);
    EXPECT_EQ(printed(r), "resolve: process 7, 32-bit (4-byte pointers)\n"
                          "  module game.exe at 0x00400000\n"
                          "  entry 1 \"E1\": [game.exe+10]+4 = 0x00A00004\n"
                          "  entry 2 \"E2\": FFFFFFFF+2: not resolved: the address does not fit the game's 32-bit pointers (or falls "
                          "below 0)\n");
}

TEST(PlaceReportTest, ATrainerWithoutExpressionsHasNothingToResolve) {
    const Inspection trainer = inspected({R"("0x00401000")", "4198400"});
    FakeProcessMemory memory;
    const auto modules = std::make_shared<FakeTargetModules>(8);
    const Resolution r = resolvePlaces(trainer, 1, memory, modules);
    EXPECT_EQ(printed(r), "resolve: process 1, 64-bit (8-byte pointers)\n  no entry has an address expression\n");
    EXPECT_EQ(modules->listRequests(), 0);
}
