// A Patches entry: several places of the game patched as one.
#include "model/CodePage.h"
#include "model/TrainerExtension.h"
#include "trainer-pack/description/TrainerDescription.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class PatchesDescriptionTest : public ::testing::Test {
protected:
    DescriptionResult parse(const std::string& entries) {
        return parseDescription(R"({"info": {"trainerTitle": "T", "targetProgram": "game.exe"}, "entries": [)" + entries + "]}",
                                1251, *codePage);
    }
    std::unique_ptr<CodePage> codePage = codePageFor(1251);
};

constexpr std::string_view kTwoPlaces = R"({"name": "No reload", "kind": "Patches", "hotkey": "F3", "patches": [
    {"address": "game.exe+2000", "original": "74", "patch": "EB"},
    {"address": "0x401100", "original": "8B 83 40 01 00 00", "patch": "B8 64 00 00 00 90"}]})";

} // namespace

// An Inert row at 0 in the archive (an older runtime does nothing with it);
// the places go into the extension, version 4, and read back the same.
TEST_F(PatchesDescriptionTest, APatchesEntryIsAnInertRowAndItsPlacesGoIntoTheExtension) {
    const auto result = parse(std::string(kTwoPlaces));
    ASSERT_TRUE(result.description) << (result.errors.empty() ? "" : result.errors[0]);
    EXPECT_EQ(result.warnings, std::vector<std::string>{});
    const TrainerDescription& d = *result.description;
    ASSERT_EQ(d.entries.size(), 1u);
    EXPECT_EQ(d.entries[0].kind(), EntryKind::Inert);
    EXPECT_EQ(d.entries[0].address, 0u);
    const EntryExtension& e = d.extension.entries.at(1);
    EXPECT_EQ(e.hotkey, (HotkeyBinding{1, {0x3D}}));
    ASSERT_TRUE(e.patches.has_value());
    ASSERT_EQ(e.patches->sites.size(), 2u);
    EXPECT_EQ(e.patches->sites[0].addressText, "game.exe+2000");
    EXPECT_EQ(e.patches->sites[1].addressText, "401100") << "a fixed address as an expression";
    EXPECT_EQ(e.patches->sites[1].original, (std::vector<uint8_t>{0x8B, 0x83, 0x40, 0x01, 0x00, 0x00}));
    EXPECT_EQ(e.patches->sites[1].patch, (std::vector<uint8_t>{0xB8, 0x64, 0x00, 0x00, 0x00, 0x90}));
    EXPECT_TRUE(e.patches->code.empty()) << "no cave";

    const std::string document = writeTrainerExtension(d.extension);
    EXPECT_NE(document.find("\"version\": 4"), std::string::npos) << document;
    const auto read = readTrainerExtension(document);
    ASSERT_TRUE(std::holds_alternative<TrainerExtension>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<TrainerExtension>(read), d.extension);
}

TEST_F(PatchesDescriptionTest, PlacesThatAreNotWholeAreRefusedNamingTheEntryAndThePlace) {
    struct Case {
        std::string entry;
        const char* error;
    };
    const auto with = [](std::string_view from, std::string_view to) {
        std::string entry(kTwoPlaces);
        entry.replace(entry.find(from), from.size(), to);
        return entry;
    };
    const Case cases[] = {
        {with(R"("patch": "EB")", R"("patch": "EB 05")"),
         R"(entries[0] "No reload": field "patches[0].patch": holds 2 bytes, "original" 1: the patch goes where those bytes are)"},
        {with(R"("original": "74", )", ""), R"(entries[0] "No reload": field "patches[0].original": missing)"},
        {with(R"("patch": "EB"})", R"("patch": "EB", "code": "nop"})"),
         R"(entries[0] "No reload": field "patches[0].code": unknown field; known fields are address, original, patch)"},
        {with(R"("hotkey": "F3",)", R"("hotkey": "F3", "address": "game.exe+10",)"),
         R"(entries[0] "No reload": field "address": a Patches entry has none: each of its places has its address and original bytes, its patch is its value)"},
        {R"({"name": "None", "kind": "Patches", "patches": []})",
         R"(entries[0] "None": field "patches": expected a list of 1 to 64 places, each {"address", "original", "patch"})"},
        {R"({"name": "Swap", "address": "game.exe+1", "valueType": "Byte", "kind": "Swap", "patches": []})",
         R"(entries[0] "Swap": field "patches": only an entry of kind Patches has them)"},
    };
    for (const Case& c : cases) {
        const auto result = parse(c.entry);
        EXPECT_FALSE(result.description) << c.entry;
        EXPECT_NE(std::ranges::find(result.errors, c.error), result.errors.end())
            << c.error << "\n  got: " << ::testing::PrintToString(result.errors);
    }
}
