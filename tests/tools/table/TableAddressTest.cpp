#include "trainer-pack/table/TableAddress.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const std::map<std::string, std::string> kSymbols = {
    {"player", "[Game.exe+1FD660]+10"},
    {"world", "player+100"},
    {"loop", "loop+4"},
    {"wide", "player+player+player+player+player+player+player+player"},
    {"gameassembly.dll", "\"GameAssembly.dll\""},
    {"self", "self"},
};
const std::map<std::string, std::string> kSlots = {{"heroptr", "heroPtr"}};
const std::map<std::string, std::string> kMissing = {
    {"oldcave", "which the table saved as the bare number 7FF6A0120000, an address of a past session"}};

// The expression as a description writes it, or "left out: " and why.
std::string converted(std::string_view address, std::vector<std::string> offsets = {},
                      const std::vector<AddressTerm>* parent = nullptr) {
    const auto result = tableAddress({address, offsets, parent, &kSymbols, &kSlots, &kMissing});
    if (const auto* why = std::get_if<std::string>(&result)) {
        return "left out: " + *why;
    }
    return formatAddressExpression(std::get<AddressExpression>(result));
}

TEST(TableAddressTest, AddressesInTheTrainersNotation) {
    const struct {
        const char* address;
        std::vector<std::string> offsets;
        const char* expected;
    } cases[] = {
        {"0040A000", {}, "40A000"},
        {"7FF6A0001000", {}, "7FF6A0001000"},
        {"\"game.exe\"+0257F7C8", {}, "game.exe+257F7C8"},
        {"Game.EXE+10", {}, "Game.EXE+10"},
        {"\"my game.exe\"+10", {}, "\"my game.exe\"+10"},
        {"\"1234.exe\"+10", {}, "1234.exe+10"},
        {"\"12.exe\"+10", {}, "12.exe+10"},
        {"client.dll+908594", {}, "client.dll+908594"},
        // Offsets are listed innermost last: the last is the first added after the base.
        {"game.exe+100", {"8"}, "[game.exe+100]+8"},
        {"\"game.exe\"+00322D28", {"AC", "D0", "10"}, "[[[game.exe+322D28]+10]+D0]+AC"},
        {"0x145011760", {"0x78", "0x8", "0xC0", "0x50"}, "[[[[145011760]+50]+C0]+8]+78"},
        {"game.exe+100", {"-8", "4"}, "[[game.exe+100]+4]-8"},
        {"game.exe+100", {"0"}, "[game.exe+100]"},
        {"[[game.exe+30]+60]+50", {"20"}, "[[[game.exe+30]+60]+50]+20"},
        // Symbols the table defines, also through another symbol, with their sign.
        {"player", {}, "[Game.exe+1FD660]+10"},
        {"PLAYER+4", {}, "[Game.exe+1FD660]+14"},
        {"1000-player", {}, "FF0-[Game.exe+1FD660]"},
        {"world", {"8"}, "[[Game.exe+1FD660]+110]+8"},
        {"10+20", {}, "30"},
        {"10-20", {}, "FFFFFFFFFFFFFFF0"},
        // Constant arithmetic, in hexadecimal like every number of a table.
        {"game.exe+10*4", {}, "game.exe+40"},
        {"game.exe+10", {"1AB0 + 58 * 0"}, "[game.exe+10]+1AB0"},
        {"game.exe+(8+8)*2-4", {"0*8", "24*2"}, "[[game.exe+1C]+48]"},
        {"[game.exe+(10)]-(4-1)", {}, "[game.exe+10]-3"},
        // Names written without quotes: spaces and '-' belong to the name that ends in an extension.
        {"Tales of Zestiria.exe+10", {}, "\"Tales of Zestiria.exe\"+10"},
        {"Game-Win64-Shipping.exe + 4A0B2C8", {}, "\"Game-Win64-Shipping.exe\"+4A0B2C8"},
        {"game.exe-10", {}, "game.exe-10"},
        // $process is the game's own module, for the importer to name; a symbol that is its own module.
        {"$process+1000", {}, "\"$process\"+1000"},
        {"GameAssembly.dll+10", {}, "GameAssembly.dll+10"},
        // A symbol of the trainer stays one, spelt as the trainer spells it.
        {"HEROPTR", {"28"}, "[heroPtr]+28"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(converted(c.address, c.offsets), c.expected) << c.address;
    }
}

TEST(TableAddressTest, ANestedEntryAddsItsSignedAddressToItsParents) {
    const std::vector<AddressTerm> fixed = std::get<AddressExpression>(tableAddress({"401000", {}, nullptr, nullptr})).terms;
    EXPECT_EQ(converted("+4", {}, &fixed), "401004");
    EXPECT_EQ(converted("-2", {}, &fixed), "400FFE");
    const std::vector<AddressTerm> chain =
        std::get<AddressExpression>(tableAddress({"game.exe+200", std::vector<std::string>{"10"}, nullptr, nullptr})).terms;
    EXPECT_EQ(converted("+4", {}, &chain), "[game.exe+200]+14");
    EXPECT_EQ(converted("-2", {"1"}, &chain), "[[game.exe+200]+E]+1");
    // Not relative: the parent does not count.
    EXPECT_EQ(converted("game.exe+8", {}, &chain), "game.exe+8");
    // A parent that is left out is named, with its reason.
    const auto orphan = tableAddress({"+4", {}, nullptr, nullptr, nullptr, nullptr,
                                      "entry \"Player\" (ID 3), which is left out: its address is 0, a placeholder"});
    EXPECT_EQ(std::get<std::string>(orphan), "its address \"+4\" is relative to entry \"Player\" (ID 3), which is left "
                                             "out: its address is 0, a placeholder");
}

TEST(TableAddressTest, WhatCannotBeCarriedSaysWhy) {
    const std::vector<std::string> seventeen(17, "4");
    const struct {
        const char* address;
        std::vector<std::string> offsets;
        const char* why;
    } cases[] = {
        {"", {}, "it has no address"},
        {"", {"10"}, "it is a pointer without a base address"},
        {"+4", {}, "its address \"+4\" is relative to the entry it is nested in, which has no address"},
        {"100-(game.exe+10)", {}, "a module's base is an address: it cannot be subtracted"},
        {"hpBase", {"18"}, "it uses the symbol \"hpBase\", which the table does not define among its symbols"},
        {"THREADSTACK0-00000994", {}, "it uses the symbol \"THREADSTACK0\""},
        {"game.exe.text+10", {}, "it uses the symbol \"game.exe.text\""},
        {"loop", {}, "the symbol \"loop\" is defined through more than 8 other symbols, or through itself"},
        {"wide+wide+wide+wide+wide+wide+wide+wide+wide+wide", {}, "the address grows beyond 256 terms once its symbols are replaced"},
        {"game.exe*4", {}, "the address \"game.exe*4\" is not one a trainer reads (column 10: only numbers multiply"},
        {"game.exe+10/2", {}, "a division has no place in an address"},
        {"game.exe+(10", {}, "expected ')'"},
        {"game.exe+10", {""}, "one of its offsets is empty"},
        {"self+4", {}, "the symbol \"self\" is defined through more than 8 other symbols, or through itself"},
        {"oldcave+10", {}, "it uses the symbol \"oldcave\", which the table saved as the bare number 7FF6A0120000"},
        {"game.exe+10", seventeen, "it follows 17 pointers; a trainer follows at most 16"},
        {"[[[[[[[[[[[[game.exe+10]]]]]]]]]]]]", {"1", "2", "3", "4", "5"}, "goes beyond what a trainer reads: more than 16 nested [ ]"},
    };
    for (const auto& c : cases) {
        const std::string result = converted(c.address, c.offsets);
        EXPECT_TRUE(result.starts_with("left out: ")) << c.address << ": " << result;
        EXPECT_NE(result.find(c.why), std::string::npos) << c.address << ": " << result;
    }
}

TEST(TableAddressTest, ModulesOfAnExpression) {
    const auto expression = std::get<AddressExpression>(
        tableAddress({"[game.exe+10]+4", std::vector<std::string>{"8"}, nullptr, &kSymbols}));
    EXPECT_EQ(modulesOf(expression), std::vector<std::string>{"game.exe"});
}

} // namespace
