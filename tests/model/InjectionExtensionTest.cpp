#include "fakes/InjectionSample.h"
#include "model/TrainerExtension.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

// Gives the reader's complaint, or "(accepted)" when there is none, so a case that is wrongly
// accepted shows up in the failure message instead of an exception from std::get.
std::string problemOf(std::string_view json) {
    const auto result = readTrainerExtension(json);
    const auto* problem = std::get_if<std::string>(&result);
    return problem != nullptr ? *problem : "(accepted)";
}

// A trainer whose entry 2 is the sample injection and entry 5 a second one
// that declares the symbol `other`, beside a freeze entry and a Swap with its
// original bytes.
TrainerExtension sampleExtension() {
    TrainerExtension extension;
    extension.entries[2].injection = sampleInjection();
    extension.entries[2].hotkey = HotkeyBinding{1, {0x3B}};
    Injection other = sampleInjection();
    // The copied slots must be replaced, because a slot name may be declared by only one entry:
    // keeping "hero" here would have the document refused. The new name also gives the sample's
    // relocation to the symbol "other" something to refer to.
    other.slots = {{"other", 40, 8}};
    // Keeps only the jump back to the site. The relocations after it refer to "hero", which is no
    // longer a label of this cave, and to the symbol "other".
    other.relocations.resize(1);
    other.bits = 32;
    // The values are kind, offset, next, target, name, site and addend: a 4-byte relative field at
    // offset 1, counted from offset 5, aimed at the label "start" with -2 added. It brings a
    // negative addend into the round trip.
    other.sites[0].relocations[0] = {RelocationKind::Rel32, 1, 5, RelocationTarget::Label, "start", 0, -2};
    extension.entries[5].injection = other;
    EntryExtension freeze;
    freeze.addressText = "[game.exe+10]+8";
    // The reader parses the address text itself, so the expected record needs the parsed
    // expression beside the text for the two to compare equal. std::get throws if the text does
    // not parse.
    freeze.address = std::get<AddressExpression>(parseAddressExpression(*freeze.addressText));
    freeze.kind = ExtensionKind::Freeze;
    extension.entries[6] = freeze;
    extension.entries[7].original = std::vector<uint8_t>{0x29, 0x47, 0x08};
    return extension;
}

TEST(InjectionExtensionTest, WhatIsWrittenReadsBackAsVersion2) {
    const TrainerExtension extension = sampleExtension();
    const std::string json = writeTrainerExtension(extension);
    EXPECT_NE(json.find("\"version\": 2"), std::string::npos) << json;
    const auto read = readTrainerExtension(json);
    // The text streamed after the assertion is evaluated only when it fails, and then the result
    // holds the string, so std::get is not asked for the wrong alternative.
    ASSERT_TRUE(std::holds_alternative<TrainerExtension>(read)) << std::get<std::string>(read) << "\n" << json;
    EXPECT_EQ(std::get<TrainerExtension>(read), extension);
}

// Memory alone (entry 5 without sites) takes version 5; the same trainer with
// a site there stays at version 2 (above).
TEST(InjectionExtensionTest, AnInjectionWithoutSitesIsWrittenAsVersion5AndReadsBack) {
    TrainerExtension extension = sampleExtension();
    extension.entries[5].injection->sites.clear();
    extension.entries[5].injection->relocations.clear(); // its return point went with its site
    const std::string json = writeTrainerExtension(extension);
    EXPECT_NE(json.find("\"version\": 5"), std::string::npos) << json;
    const auto read = readTrainerExtension(json);
    ASSERT_TRUE(std::holds_alternative<TrainerExtension>(read)) << std::get<std::string>(read) << "\n" << json;
    EXPECT_EQ(std::get<TrainerExtension>(read), extension);
}

// Older runtimes compare these bytes with nothing, but a package built from an
// unchanged description must stay byte for byte what it was.
TEST(InjectionExtensionTest, ADocumentOfTodaysFieldsIsWrittenAsVersion1AsBefore) {
    // Nothing here needs a field of version 2, so the writer keeps to version 1. The expected text
    // also pins the indentation, the closing line break, entry 3 before entry 12 by number rather
    // than by text, and keys in decimal: 0x1D and 0x3B appear as 29 and 59.
    TrainerExtension extension;
    extension.entries[3].addressText = "[[game.exe+0x1A2B3C]+10]+8";
    extension.entries[3].address = std::get<AddressExpression>(parseAddressExpression("[[game.exe+0x1A2B3C]+10]+8"));
    extension.entries[12].hotkey = HotkeyBinding{2, {0x1D, 0x3B}};
    EXPECT_EQ(writeTrainerExtension(extension), R"({
  "format": "trainer-ext",
  "version": 1,
  "entries": {
    "3": {
      "address": "[[game.exe+0x1A2B3C]+10]+8"
    },
    "12": {
      "hotkey": [
        29,
        59
      ]
    }
  }
}
)");
}

// The format as the documentation shows it, written by hand.
TEST(InjectionExtensionTest, ReadsAnInjectionWrittenByHand) {
    const auto read = readTrainerExtension(R"({"format": "trainer-ext", "version": 2, "entries": {
        "4": {"injection": {
            "bits": 32, "caveSize": 32, "alignment": 16,
            "code": "C7 05 00 00 00 00 E7 03 00 00 E9 00 00 00 00",
            "relocations": [{"offset": 2, "kind": "abs32", "label": "hp", "addend": -4},
                            {"offset": 11, "kind": "rel32", "next": 15, "return": 0}],
            "labels": {"start": 0},
            "slots": {"hp": {"offset": 20, "size": 4}},
            "sites": [{"address": "game.exe+1234", "original": "29 47 08 8B 47", "patch": "E9 00 00 00 00",
                       "relocations": [{"offset": 1, "kind": "rel32", "next": 5, "label": "start"}]}]}},
        "9": {"address": "game.exe+40", "kind": "freeze"},
        "10": {"original": "909090"}}})");
    ASSERT_TRUE(std::holds_alternative<TrainerExtension>(read)) << std::get<std::string>(read);
    const TrainerExtension& e = std::get<TrainerExtension>(read);
    const Injection& injection = *e.entries.at(4).injection;
    EXPECT_EQ(injection.bits, 32);
    // The relocation at 11 covers bytes 11 to 14, and its "next" of 15 is the end of the code,
    // where the jump's distance is counted from.
    EXPECT_EQ(injection.code.size(), 15u);
    ASSERT_EQ(injection.relocations.size(), 2u);
    // Fields that do not apply keep their defaults: an absolute relocation has 0 for next, and one
    // that returns to a site has an empty name. In the second relocation below, the 0 after the
    // name is the number of the site.
    EXPECT_EQ(injection.relocations[0],
              (Relocation{RelocationKind::Abs32, 2, 0, RelocationTarget::Label, "hp", 0, -4}));
    EXPECT_EQ(injection.relocations[1],
              (Relocation{RelocationKind::Rel32, 11, 15, RelocationTarget::Return, "", 0, 0}));
    EXPECT_EQ(injection.slots, (std::vector<DataSlot>{{"hp", 20, 4}}));
    ASSERT_EQ(injection.sites.size(), 1u);
    EXPECT_EQ(injection.sites[0].address.terms.size(), 2u) << "the site's expression is parsed";
    EXPECT_EQ(injection.sites[0].original, (std::vector<uint8_t>{0x29, 0x47, 0x08, 0x8B, 0x47}));
    EXPECT_EQ(e.entries.at(9).kind, ExtensionKind::Freeze);
    EXPECT_TRUE(e.entries.at(9).address.has_value());
    // The bytes were given as "909090", so hexadecimal is read without spaces as well as with
    // them.
    EXPECT_EQ(e.entries.at(10).original, (std::vector<uint8_t>{0x90, 0x90, 0x90}));
}

// Each damage is refused with the entry and the field named. The cases
// change one thing of a good document.
TEST(InjectionExtensionTest, RefusesADamagedInjectionNamingTheEntryAndTheField) {
    const std::string good = writeTrainerExtension(sampleExtension());
    ASSERT_EQ(problemOf(good), "(accepted)");
    const auto changed = [&](std::string_view from, std::string_view to) {
        std::string json = good;
        const size_t at = json.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? json : json.replace(at, from.size(), to);
    };
    struct Case {
        std::string json;
        std::string_view reason;
    };
    const Case cases[] = {
        {changed("\"bits\": 64", "\"bits\": 16"), "entry 2: injection: \"bits\" must be 32 or 64"},
        {changed("\"bits\": 64,", ""), "entry 2: injection: \"bits\" is missing"},
        {changed("\"bits\": 64", "\"bits\": 64, \"bits\": 64"), "entry 2: injection: the field \"bits\" appears twice"},
        {changed("\"caveSize\": 64", "\"caveSize\": 2097152"), "entry 2: injection: \"caveSize\" is 2097152, not 0 to"},
        {changed("\"caveSize\": 64", "\"caveSize\": 20"), "entry 2: injection: \"code\" must hold 1 byte to"},
        {changed("\"alignment\": 16", "\"alignment\": 12"), "entry 2: injection: \"alignment\" must be a power of two"},
        {changed("\"code\": \"C7", "\"code\": \"X7"), "entry 2: injection: \"code\" is not up to 1048576 bytes in hexadecimal"},
        {changed("\"offset\": 15", "\"offset\": 46"),
         "entry 2: injection: relocations[0]: its field (4 bytes at 46) does not lie within the 48 bytes"},
        {changed("\"offset\": 15", "\"offset\": 16"), "entry 2: injection: relocations[0]: \"next\" (19) must lie"},
        {changed("\"offset\": 21", "\"offset\": 17"), "entry 2: injection: relocations[1]: its field shares the byte at 17 with another relocation"},
        {changed("\"next\": 19,", ""), "entry 2: injection: relocations[0]: \"next\" is missing"},
        {changed("\"kind\": \"abs64\"", "\"kind\": \"abs64\", \"next\": 4"),
         "entry 2: injection: relocations[1]: an absolute field has no \"next\""},
        {changed("\"kind\": \"abs64\"", "\"kind\": \"abs16\""), "relocations[1]: \"kind\" is \"abs16\", not one of"},
        {changed("\"label\": \"hero\"", "\"label\": \"hero\", \"return\": 0"),
         "relocations[1]: give exactly one of \"label\", \"return\" and \"symbol\""},
        {changed("\"label\": \"hero\"", "\"label\": \"villain\""),
         "entry 2: injection: relocations[1]: the label \"villain\" is not one of the cave's"},
        {changed("\"return\": 0", "\"return\": 1"), "entry 2: injection: relocations[0]: site 1 does not exist"},
        {changed("\"symbol\": \"other\"", "\"symbol\": \"nobody\""),
         "entry 2: injection: relocations[2]: the symbol \"nobody\" is declared by no injection of the trainer"},
        {changed("\"addend\": 8", "\"addend\": 9223372036854775808"), "\"addend\" does not fit 64 bits"},
        {changed("\"addend\": 8", "\"addend\": 0.5"), "relocations[2]: \"addend\" is not a whole number"},
        {changed("\"start\": 0", "\"start\": 0, \"hero\": 3"), "entry 2: injection: slots: \"hero\" names two places"},
        {changed("\"start\": 0", "\"9start\": 0"), "labels: \"9start\" is not a name"},
        {changed("\"start\": 0", "\"start\": 65"), "labels: \"start\" lies beyond the cave"},
        {changed("\"size\": 8", "\"size\": 40"), "slots: \"hero\" does not lie within the cave"},
        {changed("\"size\": 8", "\"size\": 8, \"colour\": 1"), "entry 2: injection: slots: \"hero\": unknown field"},
        {changed("\"other\": {", "\"hero\": {"), "entry 5: injection: the slot \"hero\" is declared by entry 2 too"},
        {R"({"format": "trainer-ext", "version": 2, "entries": {"1": {"injection":
            {"bits": 64, "caveSize": 1, "alignment": 1, "code": "C3", "sites": []}}}})",
         "entry 1: injection: an injection without sites needs version 5 of the document"},
        {R"({"format": "trainer-ext", "version": 5, "entries": {"1": {"injection":
            {"bits": 64, "caveSize": 1, "alignment": 1, "code": "C3", "sites": []}}}})",
         "entry 1: injection: an injection without sites is memory for others to use: it needs a slot"},
        {changed("\"patch\": \"E9 00 00 00 00 90\"", "\"patch\": \"E9 00 00 00 00\""),
         "entry 2: injection: sites[0]: \"patch\" holds 5 bytes, \"original\" 6"},
        {changed("\"original\": \"29 47 08 8B 47 0C\"", "\"original\": \"\""),
         "entry 2: injection: sites[0]: \"original\" must hold 1 to 4096 bytes"},
        {changed("\"address\": \"aob(", "\"address\": \"aob(("),
         "entry 2: injection: sites[0]: \"address\" column"},
        {changed("\"patch\": \"E9 00 00 00 00 90\",", ""), "entry 2: injection: sites[0]: \"patch\" is missing"},
        {changed("\"offset\": 1,", "\"offset\": 3,"), "entry 2: injection: sites[0]: relocations[0]: its field (4 bytes at 3)"},
        {changed("\"injection\": {", "\"address\": \"game.exe+1\", \"injection\": {"),
         "entry 2: an injection has no \"address\" of its own"},
        {changed("\"kind\": \"freeze\"", "\"kind\": \"thaw\""), "entry 6: \"kind\" is \"thaw\", not \"freeze\""},
        {changed("\"address\": \"[game.exe+10]+8\",", ""), "entry 6: a freeze entry needs an \"address\""},
        {changed("\"original\": \"29 47 08\"", "\"original\": \"29 4\""), "entry 7: \"original\" is not 1 to 4096 bytes"},
        {changed("\"version\": 2", "\"version\": 1"), "entry 2: \"injection\" needs version 2 of the document"},
        {changed("\"version\": 2", "\"version\": 6"), "version 6 is not one this runtime reads"},
        {changed("\"injection\": {", "\"injection\": [], \"x\": {"), "entry 2: \"injection\" is not an object"},
    };
    for (const Case& c : cases) {
        const std::string problem = problemOf(c.json);
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.reason << "\n  got: " << problem;
    }
}

} // namespace
