// An entry's several patched places in the trainer extension (version 4).
#include "model/TrainerExtension.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

std::string problemOf(std::string_view json) {
    const auto result = readTrainerExtension(json);
    const auto* problem = std::get_if<std::string>(&result);
    return problem != nullptr ? *problem : "(accepted)";
}

InjectionSite place(std::string text, std::vector<uint8_t> original, std::vector<uint8_t> patch) {
    InjectionSite site;
    site.addressText = std::move(text);
    site.address = std::get<AddressExpression>(parseAddressExpression(site.addressText));
    site.original = std::move(original);
    site.patch = std::move(patch);
    return site;
}

TrainerExtension twoPlaces() {
    TrainerExtension extension;
    Injection patches;
    patches.sites.push_back(place("game.exe+1A2B", {0x29, 0x47, 0x08}, {0x90, 0x90, 0x90}));
    patches.sites.push_back(place("game.exe+1C00", {0x7E, 0x05}, {0xEB, 0x05}));
    extension.entries[4].patches = patches;
    return extension;
}

const std::string kDocument = R"({"format": "trainer-ext", "version": 4, "entries": {"4": {"patches": {"sites": [
    {"address": "game.exe+1A2B", "original": "29 47 08", "patch": "90 90 90"},
    {"address": "game.exe+1C00", "original": "7E 05", "patch": "EB 05"}]}}}})";

std::string changed(std::string_view from, std::string_view to) {
    std::string json = kDocument;
    const size_t at = json.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? json : json.replace(at, from.size(), to);
}

} // namespace

TEST(PatchesExtensionTest, WhatIsWrittenReadsBackAsVersion4) {
    const TrainerExtension extension = twoPlaces();
    const std::string json = writeTrainerExtension(extension);
    EXPECT_NE(json.find("\"version\": 4"), std::string::npos) << json;
    EXPECT_EQ(json.find("\"bits\""), std::string::npos) << "no cave, nothing of one: " << json;
    const auto read = readTrainerExtension(json);
    ASSERT_TRUE(std::holds_alternative<TrainerExtension>(read)) << std::get<std::string>(read) << "\n" << json;
    EXPECT_EQ(std::get<TrainerExtension>(read), extension);
    EXPECT_EQ(std::get<TrainerExtension>(readTrainerExtension(kDocument)), extension);
}

TEST(PatchesExtensionTest, RefusesPatchesThatAreNotPlainPlacesNamingTheEntry) {
    struct Case {
        std::string json;
        const char* reason;
    };
    const Case cases[] = {
        {changed("\"version\": 4", "\"version\": 3"), "entry 4: \"patches\" needs version 4 of the document"},
        {changed("\"patch\": \"EB 05\"", "\"patch\": \"EB\""),
         "entry 4: patches: sites[1]: \"patch\" is not as long as \"original\""},
        {changed("\"original\": \"7E 05\", ", ""), "entry 4: patches: sites[1]: \"original\" is missing"},
        {changed("\"sites\": [", "\"bits\": 64, \"sites\": ["), "entry 4: patches: unknown field \"bits\""},
        {changed("\"patch\": \"90 90 90\"", "\"patch\": \"90 90 90\", \"relocations\": []"),
         "entry 4: patches: sites[0]: unknown field \"relocations\""},
        {changed("{\"patches\"", "{\"address\": \"game.exe+1\", \"patches\""),
         "entry 4: \"patches\" stand alone: no \"address\" beside them"},
        {R"({"format": "trainer-ext", "version": 4, "entries": {"4": {"patches": {"sites": []}}}})",
         "entry 4: patches: \"sites\" lists no place"},
        {R"({"format": "trainer-ext", "version": 4, "entries": {"4": {"patches": {}}}})",
         "entry 4: patches: \"sites\" is missing"},
        {changed("\"game.exe+1C00\"", "\"game.exe+(\""), "entry 4: patches: sites[1]: \"address\" column"},
        {changed("{\"patches\": {", "{\"patches\": [], \"x\": {"), "entry 4: \"patches\" is not an object"},
    };
    for (const Case& c : cases) {
        const std::string problem = problemOf(c.json);
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.reason << "\n  got: " << problem;
    }
}
