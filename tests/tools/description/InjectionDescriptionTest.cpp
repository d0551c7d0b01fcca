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

// Memory alone: no sites, its slots named by a value row and by a hook's
// code; only then is the document of version 5.
TEST_F(InjectionDescriptionTest, AnInjectionWithoutSitesIsMemoryThatOthersNameBySlot) {
    const auto result = parse(R"({"name": "Options", "kind": "Injection", "injection": {"code": ["slot factor: dd 3"]}},
        {"name": "Factor", "address": "factor", "valueType": "Dword", "kind": "SetValue"},
        {"name": "Hook", "kind": "Injection", "injection": {
            "sites": [{"address": "game.exe+1000", "original": "29 47 08 8B 47 0C"}],
            "code": ["  mov eax, dword ptr [factor]", "  sub dword ptr [rdi+8], eax", "  jmp return"]}})");
    ASSERT_TRUE(result.description) << (result.errors.empty() ? "" : result.errors[0]);
    const TrainerDescription& d = *result.description;
    EXPECT_EQ(d.entries[0].kind(), EntryKind::Inert);
    const Injection& memory = *d.extension.entries.at(1).injection;
    EXPECT_TRUE(memory.sites.empty());
    EXPECT_EQ(formatHexBytes(memory.code), "03 00 00 00");
    EXPECT_EQ(memory.slots, (std::vector<DataSlot>{{"factor", 0, 4}}));
    EXPECT_EQ(d.extension.entries.at(2).addressText, "factor");
    const std::string document = writeTrainerExtension(d.extension);
    EXPECT_NE(document.find("\"version\": 5"), std::string::npos) << document;
    const auto read = readTrainerExtension(document);
    ASSERT_TRUE(std::holds_alternative<TrainerExtension>(read)) << std::get<std::string>(read);
}

TEST_F(InjectionDescriptionTest, APatternThatHoldsThePatchedBytesIsAWarning) {
    std::string entry(kGodMode);
    entry.replace(entry.find("?? ?? ?? ?? ?? ??"), 17, "29 47 08 8B 47 0C");
    const auto result = parse(entry);
    ASSERT_TRUE(result.description) << result.errors.at(0);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0], R"(entries[0] "God mode": field "injection.sites[0].address": the pattern holds bytes )"
                                  R"(that the patch replaces: a trainer started again while the patch is in cannot )"
                                  R"(find its place; write ?? for them (see examples/README.md))");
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
        {with(R"(85 C0 ?? ?? ?? ?? ?? ?? 8B 47 10)+2", "original": "29 47 08 8B 47 0C")",
              R"(85 C0 ?? ?? 0? ?? ?? ?? 8B 47 10)+2", "original": "29 47 18 8B 47 0C")"),
         R"("architecture": "x64",)",
         R"(entries[0] "God mode": field "injection.sites[0].original": byte 2 is 18, but the address's pattern has 0? there)"},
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
        {R"({"name": "M", "kind": "Injection", "injection": {"code": ["  nop"]}})", R"("architecture": "x64",)",
         R"(entries[0] "M": field "injection.code": without sites the injection is memory that other entries use by its slots, and it declares none)"},
        {R"({"name": "M", "kind": "Injection", "injection": {"sites": [], "code": ["  jmp return", "slot a: dd 0"]}})",
         R"("architecture": "x64",)", R"(entries[0] "M": field "injection.code": )"},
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

// The site's code goes on after the bytes replaced: bytes that end inside an
// instruction would send the game into its middle. build refuses them, naming
// the entry; whole instructions go in.
TEST_F(InjectionDescriptionTest, OriginalBytesThatEndInsideAnInstructionAreRefused) {
    struct Case {
        const char* original;
        const char* cut; // the message's tail, or "" when accepted
    };
    for (const Case c : {Case{"89 46 18 48 8B", "the one at byte 3 goes on past their end"},
                         Case{"89 46 18 48 8B 5C 24", "the one at byte 3 goes on past their end"},
                         Case{"29 47 08 8B 47", "the one at byte 3 goes on past their end"},
                         Case{"89 46 18 48 8B 5C 24 30", ""}, Case{"29 47 08 8B 47 0C", ""}}) {
        std::string entry(kGodMode);
        entry.replace(entry.find("29 47 08 8B 47 0C"), 17, c.original);
        entry.replace(entry.find("85 C0 ?? ?? ?? ?? ?? ?? 8B 47 10"), 32, "85 C0");
        const auto result = parse(entry);
        if (*c.cut == '\0') {
            EXPECT_TRUE(result.description) << c.original << ": " << (result.errors.empty() ? "" : result.errors[0]);
            continue;
        }
        ASSERT_EQ(result.errors.size(), 1u) << c.original;
        EXPECT_EQ(result.errors[0].rfind(R"(entries[0] "God mode": field "injection.sites[0].original": they end inside an instruction: )", 0), 0u)
            << result.errors[0];
        EXPECT_NE(result.errors[0].find(c.cut), std::string::npos) << result.errors[0];
    }
}

// An instruction among the bytes replaced that is relative to where it lies
// (a relative jump, a rip-relative operand) does something else in the cave:
// build warns unless the cave carries one of its own, to a place it names.
TEST_F(InjectionDescriptionTest, ARelativeInstructionTheCaveDoesNotCarryIsAWarning) {
    struct Case {
        const char* what;
        const char* original;
        const char* code;
        bool warned;
    };
    const Case cases[] = {
        {"a relative jump, the cave without one", "75 05 8B 47 0C 90", R"("  mov dword ptr [rdi+8], 999", "  jmp return")", true},
        {"the cave carries the jump to a place it names", "75 05 8B 47 0C 90",
         R"("  jne return", "  mov dword ptr [rdi+8], 999", "  jmp return")", false},
        {"a rip-relative read, the cave without one", "8B 05 10 00 00 00", R"("  mov dword ptr [rdi+8], 999", "  jmp return")", true},
        {"the cave reads through a name", "8B 05 10 00 00 00",
         R"("  mov eax, dword ptr [hero]", "  jmp return", "slot hero: dq 0")", false},
        {"nothing relative", "29 47 08 8B 47 0C", R"("  mov dword ptr [rdi+8], 999", "  jmp return")", false},
    };
    for (const Case& c : cases) {
        const std::string entry = std::string(R"({"name": "God mode", "kind": "Injection", "injection": {"sites": [{"address": "game.exe+1000", "original": ")") +
                                  c.original + R"("}], "code": [)" + c.code + "]}}";
        const auto result = parse(entry);
        ASSERT_TRUE(result.description) << c.what << ": " << (result.errors.empty() ? "" : result.errors[0]);
        if (!c.warned) {
            EXPECT_EQ(result.warnings, std::vector<std::string>{}) << c.what;
            continue;
        }
        ASSERT_EQ(result.warnings.size(), 1u) << c.what;
        EXPECT_EQ(result.warnings[0].rfind(R"(entries[0] "God mode": field "injection.sites[0].original": byte 0 begins )", 0), 0u)
            << result.warnings[0];
        EXPECT_NE(result.warnings[0].find("which is relative to where it lies, and the cave carries no"), std::string::npos)
            << result.warnings[0];
    }
}
