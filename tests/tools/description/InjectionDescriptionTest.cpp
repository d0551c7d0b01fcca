#include "model/CodePage.h"
#include "model/HexBytes.h"
#include "model/TrainerExtension.h"
#include "trainer-pack/description/TrainerDescription.h"

#include <gtest/gtest.h>

namespace {

class InjectionDescriptionTest : public ::testing::Test {
protected:
    DescriptionResult parse(const std::string& entries, const std::string& architecture = R"("architecture": "x64",)") {
        return parseDescription(R"({)" + architecture + R"( "info": {"trainerTitle": "T", "targetProgram": "game.exe"},
            "entries": [)" + entries + "]}",
                                1251, *codePage);
    }
    std::unique_ptr<CodePage> codePage = codePageFor(1251);
};

constexpr std::string_view kGodMode = R"({"name": "God mode", "kind": "Injection", "hotkey": "F1",
    "injection": {
        "sites": [{"address": "aob(game.exe, 85 C0 ?? ?? ?? ?? ?? ?? 8B 47 10)+2", "original": "29 47 08 8B 47 0C"}],
        "code": ["  mov qword ptr [hero], rdi", "  mov dword ptr [rdi+8], 999", "  jmp return", "slot hero: dq 0"]}})";

TEST_F(InjectionDescriptionTest, AnInjectionIsAnInertRowAndItsCaveGoesIntoTheExtension) {
    const auto result = parse(std::string(kGodMode) + R"(,
        {"name": "Frozen", "address": "0x10000004", "valueType": "Dword", "kind": "Freeze"},
        {"name": "Frozen gold", "address": "[game.exe+10]+C", "valueType": "Dword", "kind": "Freeze"},
        {"name": "No damage", "address": "game.exe+1234", "valueType": "ByteString", "value": "909090",
         "kind": "Swap", "original": "29 47 08"})");
    ASSERT_TRUE(result.description) << (result.errors.empty() ? "" : result.errors[0]);
    EXPECT_EQ(result.warnings, std::vector<std::string>{});
    const TrainerDescription& d = *result.description;
    ASSERT_EQ(d.entries.size(), 4u);
    EXPECT_EQ(d.entries[0].kind(), EntryKind::Inert) << "an older runtime does nothing with it";
    EXPECT_EQ(d.entries[0].address, 0u);
    EXPECT_EQ(d.entries[1].kind(), EntryKind::Toggle);
    EXPECT_EQ(d.entries[1].address, 0u) << "the archive holds 0: an older runtime writes nowhere";
    EXPECT_EQ(d.entries[2].address, 0u);

    const EntryExtension& god = d.extension.entries.at(1);
    ASSERT_TRUE(god.injection.has_value());
    EXPECT_EQ(god.hotkey, (HotkeyBinding{1, {0x3B}}));
    const Injection& i = *god.injection;
    EXPECT_EQ(i.bits, 64);
    EXPECT_EQ(formatHexBytes(i.code), "48 89 3D 0C 00 00 00 C7 47 08 E7 03 00 00 E9 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(i.slots, (std::vector<DataSlot>{{"hero", 19, 8}}));
    ASSERT_EQ(i.sites.size(), 1u);
    EXPECT_EQ(i.sites[0].addressText, "aob(game.exe, 85 C0 ?? ?? ?? ?? ?? ?? 8B 47 10)+2");
    EXPECT_EQ(formatHexBytes(i.sites[0].patch), "E9 00 00 00 00 90");

    EXPECT_EQ(d.extension.entries.at(2).kind, ExtensionKind::Freeze);
    EXPECT_EQ(d.extension.entries.at(2).addressText, "10000004") << "a fixed address moves into the extension";
    EXPECT_EQ(d.extension.entries.at(3).addressText, "[game.exe+10]+C");
    EXPECT_EQ(d.extension.entries.at(4).original, (std::vector<uint8_t>{0x29, 0x47, 0x08}));

    const std::string document = writeTrainerExtension(d.extension);
    EXPECT_NE(document.find("\"version\": 2"), std::string::npos);
    const auto read = readTrainerExtension(document);
    ASSERT_TRUE(std::holds_alternative<TrainerExtension>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<TrainerExtension>(read), d.extension);
}

TEST_F(InjectionDescriptionTest, APatternThatHoldsThePatchedBytesIsAWarning) {
    std::string entry(kGodMode);
    entry.replace(entry.find("?? ?? ?? ?? ?? ??"), 17, "29 47 08 8B 47 0C");
    const auto result = parse(entry);
    ASSERT_TRUE(result.description) << result.errors.at(0);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0], R"(entries[0] "God mode": field "injection.sites[0].address": the pattern holds bytes )"
                                  R"(that the patch replaces: a trainer started again while the injection is in cannot )"
                                  R"(find its site; write ?? for them (see examples/README.md))");
}

// Each problem names the entry and the field; a problem in the text, its line
// and its column in characters.
TEST_F(InjectionDescriptionTest, ProblemsNameTheEntryTheFieldTheLineAndTheColumn) {
    const auto with = [](std::string_view from, std::string_view to) {
        std::string entry(kGodMode);
        entry.replace(entry.find(from), from.size(), to);
        return entry;
    };
    struct Case {
        std::string entries;
        std::string architecture = R"("architecture": "x64",)";
        std::string_view error;
    };
    const Case cases[] = {
        {with("  mov dword ptr [rdi+8], 999", "  db 'Жж', 0, zzz"),
         R"("architecture": "x64",)",
         R"(entries[0] "God mode": field "injection.code": line 2, column 15: "zzz" is not a register, a label of the code)"},
        {with("\"original\": \"29 47 08 8B 47 0C\"}", "\"original\": \"29 47 08 8B 47 0C\", \"code\": [\"jmp hero\", \"nopp\"]}"),
         R"("architecture": "x64",)",
         R"(entries[0] "God mode": field "injection.sites[0].code": line 2, column 1: unknown instruction "nopp")"},
        {std::string(kGodMode), "", R"(description: field "architecture": missing: an injection's code is assembled)"},
        {std::string(kGodMode), R"("architecture": "arm",)",
         R"(description: field "architecture": expected "x86" (a 32-bit game) or "x64" (a 64-bit game))"},
        {with("\"original\": \"29 47 08 8B 47 0C\"", "\"original\": \"29 4\""), R"("architecture": "x64",)",
         R"(entries[0] "God mode": field "injection.sites[0].original": expected 1 to 4096 bytes in hexadecimal)"},
        {with(R"(85 C0 ?? ?? ?? ?? ?? ?? 8B 47 10)+2", "original": "29 47 08 8B 47 0C")",
              R"(85 C0 29 47 08 8B 47 0C 8B 47 10)+2", "original": "29 47 08 8B 47 0D")"),
         R"("architecture": "x64",)",
         R"(entries[0] "God mode": field "injection.sites[0].original": byte 5 is 0D, but the address's pattern has 0C there)"},
        {with("\"original\": \"29 47 08 8B 47 0C\"", "\"original\": \"29 47 08\""), R"("architecture": "x64",)",
         R"(entries[0] "God mode": field "injection.sites[0]": the jump to the cave takes 5 bytes, more than the 3 original)"},
        {with("\"original\": \"29 47 08 8B 47 0C\"}", "\"original\": \"29 47 08 8B 47 0C\"}, {\"address\": \"game.exe+10\", "
                                                   "\"original\": \"90 90 90 90 90\"}"),
         R"("architecture": "x64",)",
         R"(entries[0] "God mode": field "injection.sites[0].return": missing: with several sites, each names its return point)"},
        {with("\"original\": \"29 47 08 8B 47 0C\"}", "\"original\": \"29 47 08 8B 47 0C\", \"jumpTo\": \"hero\", \"code\": \"nop\"}"),
         R"("architecture": "x64",)",
         R"(entries[0] "God mode": field "injection.sites[0].jumpTo": a site with code of its own jumps where its code says)"},
        {with("\"kind\": \"Injection\",", "\"kind\": \"Injection\", \"address\": \"game.exe+10\","), R"("architecture": "x64",)",
         R"(entries[0] "God mode": field "address": an Injection entry has none)"},
        {with("\"code\": [", "\"colour\": 1, \"code\": ["), R"("architecture": "x64",)",
         R"(entries[0] "God mode": field "injection.colour": unknown field; known fields are sites, code, caveSize)"},
        {std::string(kGodMode) + "," + std::string(kGodMode), R"("architecture": "x64",)",
         R"(entries[1] "God mode": field "injection": the slot "hero" is declared by entries[0] "God mode" already)"},
        {R"({"name": "F", "address": "game.exe+10", "valueType": "Dword", "value": "5", "kind": "Freeze"})", "",
         R"(entries[0] "F": field "value": a Freeze entry keeps the value the game holds when it is switched on)"},
        {R"({"name": "F", "address": "0x1000", "valueType": "Dword", "indirect": true, "kind": "Freeze"})", "",
         R"(entries[0] "F": field "indirect": true cannot go with a Freeze entry)"},
        {R"({"name": "S", "address": "game.exe+10", "valueType": "Dword", "value": "5", "kind": "Toggle", "original": "00"})",
         "", R"(entries[0] "S": field "original": only a Swap entry expects bytes at its place)"},
        {R"({"name": "S", "address": "game.exe+10", "valueType": "ByteString", "value": "9090", "kind": "Swap", "original": "00"})",
         "", R"(entries[0] "S": field "original": holds 1 bytes, the value 2)"},
        {R"({"name": "S", "address": "game.exe+10", "valueType": "Dword", "kind": "SetValue", "injection": {}})", "",
         R"(entries[0] "S": field "injection": only an entry of kind Injection has one)"},
    };
    for (const Case& c : cases) {
        const auto result = parse(c.entries, c.architecture);
        EXPECT_FALSE(result.description) << c.error;
        std::string all;
        for (const auto& e : result.errors) {
            all += e + "\n";
        }
        EXPECT_NE(all.find(c.error), std::string::npos) << c.error << "\n  got: " << all;
    }
}

} // namespace
