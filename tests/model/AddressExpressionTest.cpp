#include "model/AddressExpression.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

using Kind = AddressTerm::Kind;

// The term helpers set just the fields of their kind and leave the others at their defaults. Terms
// are compared whole, so a field the parser filled without need would make a test fail.
AddressTerm number(uint64_t v, bool negative = false) {
    AddressTerm t;
    t.kind = Kind::Number;
    t.number = v;
    t.negative = negative;
    return t;
}

// The name is expected exactly as written, upper and lower case included: Game.EXE is not folded.
AddressTerm module(std::string name, bool negative = false) {
    AddressTerm t;
    t.kind = Kind::Module;
    t.module = std::move(name);
    t.negative = negative;
    return t;
}

AddressTerm symbol(std::string name, bool negative = false) {
    AddressTerm t;
    t.kind = Kind::Symbol;
    t.symbol = std::move(name);
    t.negative = negative;
    return t;
}

// The inner terms are the sum between the brackets, so nested brackets become nested pointers.
AddressTerm pointer(std::vector<AddressTerm> inner, bool negative = false) {
    AddressTerm t;
    t.kind = Kind::Pointer;
    t.inner = std::move(inner);
    t.negative = negative;
    return t;
}

AddressTerm index(uint64_t scale, std::vector<AddressTerm> inner, bool negative = false) {
    AddressTerm t = pointer(std::move(inner), negative);
    t.index = true;
    t.number = scale;
    return t;
}

// The name of the module to search goes into the same field that a module term uses, with * for
// the whole process.
AddressTerm pattern(std::string name, std::vector<int> bytes) {
    AddressTerm t;
    t.kind = Kind::Pattern;
    t.module = std::move(name);
    for (const int b : bytes) {
        // A negative value is a wildcard: it is stored as byte 0 with fixed 0, so {0x89, kAny}
        // gives bytes 89 00 and fixed 1 0. The flag is what tells a wildcard from a real zero
        // byte.
        t.pattern.bytes.push_back(b < 0 ? 0 : static_cast<uint8_t>(b));
        t.pattern.fixed.push_back(b < 0 ? 0 : 1);
    }
    return t;
}

constexpr int kAny = -1;

// The data slots of a code cave in the trainer that the tests' expressions belong to.
bool knownSymbol(std::string_view name) { return name == "heroptr" || name == "_slot2" || name == "beef"; }

// On a syntax error it records a failure and returns an empty expression, so a loop over many
// texts goes on to the next one. Without a symbols argument no name counts as a symbol.
AddressExpression parsed(std::string_view text, const KnownSymbol& symbols = {}) {
    auto result = parseAddressExpression(text, symbols);
    if (const auto* error = std::get_if<AddressSyntaxError>(&result)) {
        ADD_FAILURE() << text << ": column " << error->column << ": " << error->message;
        return {};
    }
    return std::get<AddressExpression>(result);
}

TEST(AddressExpressionTest, ReadsEveryNotationAuthorsWrite) {
    struct Case {
        std::string_view text;
        std::vector<AddressTerm> terms;
    };
    const Case cases[] = {
        {"game.exe+1A2B3C", {module("game.exe"), number(0x1A2B3C)}},
        {"[[game.exe+0x1A2B3C]+10]+8",
         {pointer({pointer({module("game.exe"), number(0x1A2B3C)}), number(0x10)}), number(8)}},
        {"7FF6A0001000", {number(0x7FF6A0001000)}},
        {"0x7ff6a0001000", {number(0x7FF6A0001000)}},
        {"aob(game.exe, 89 83 ?? ?? ?? ?? 8B 45)+2",
         {pattern("game.exe", {0x89, 0x83, kAny, kAny, kAny, kAny, 0x8B, 0x45}), number(2)}},
        {"[aob(game.exe, 48 8B 05 ?? ?? ?? ?\?)+3]",
         {pointer({pattern("game.exe", {0x48, 0x8B, 0x05, kAny, kAny, kAny, kAny}), number(3)})}},
        // Spaces anywhere between terms, a leading sign, subtraction.
        {"  [ Game.EXE + 10 ] - 8 ", {pointer({module("Game.EXE"), number(0x10)}), number(8, true)}},
        {"-10+game.exe", {number(0x10, true), module("game.exe")}},
        // Quoted, a name holds any characters; in aob( ) the comma ends them.
        {"\"Tales of Zestiria.exe\"+10", {module("Tales of Zestiria.exe"), number(0x10)}},
        {"\"Игра.exe\"+10", {module("Игра.exe"), number(0x10)}},
        {"aob(mono-2.0-bdwgc.dll, 4883EC28 ? C3)", {pattern("mono-2.0-bdwgc.dll", {0x48, 0x83, 0xEC, 0x28, kAny, 0xC3})}},
        // The whole process, where code compiled at run time lies.
        {"aob(*, 48 8B ?? 05)+3", {pattern("*", {0x48, 0x8B, kAny, 0x05}), number(3)}},
        {"\"ABCD\"+1", {module("ABCD"), number(1)}},
        {"\"kernel32\"+1", {module("kernel32"), number(1)}},
        // Unquoted, a name that ends in an extension takes '-' and '!'; where a
        // '-' could end it, the longest name that ends in an extension wins.
        {"Game-Win64-Shipping.exe+4A0B2C8", {module("Game-Win64-Shipping.exe"), number(0x4A0B2C8)}},
        {"Pirates!.exe+10", {module("Pirates!.exe"), number(0x10)}},
        {"mono-2.0-bdwgc.dll+4A0", {module("mono-2.0-bdwgc.dll"), number(0x4A0)}},
        {"Game-Win64-Shipping.exe-10", {module("Game-Win64-Shipping.exe"), number(0x10, true)}},
        {"[game.exe-8]-C", {pointer({module("game.exe"), number(8, true)}), number(0xC, true)}},
        {"a.dll-b.dll", {module("a.dll-b.dll")}}, // a subtracted module would be no address at all
        // A dot is never part of a number: digits before an extension make a name.
        {"1A2B.exe+4", {module("1A2B.exe"), number(4)}},
        {"0x10.dll", {module("0x10.dll")}},
        {"x.x64+1", {module("x.x64"), number(1)}},
        {"my.game.Data+1", {module("my.game.Data"), number(1)}},
        {"FFFFFFFFFFFFFFFF", {number(0xFFFFFFFFFFFFFFFF)}},
        {"00000000000000000000001", {number(1)}},
        {"[[[1]]]", {pointer({pointer({pointer({number(1)})})})}},
        // An index: the value read times a number, the number on either side.
        {"game.exe+3000+1C*[game.exe+2FF8]+4",
         {module("game.exe"), number(0x3000), index(0x1C, {module("game.exe"), number(0x2FF8)}), number(4)}},
        {"[game.exe+10] * 8", {index(8, {module("game.exe"), number(0x10)})}},
        {"-0x8*[[1]+4]", {index(8, {pointer({number(1)}), number(4)}, true)}},
        {"[4*[1]]", {pointer({index(4, {number(1)})})}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parsed(c.text).terms, c.terms) << c.text;
    }
}

TEST(AddressExpressionTest, NamesTheColumnOfEachFault) {
    struct Case {
        std::string_view text;
        size_t column;
        std::string_view words; // part of the message
    };
    const Case cases[] = {
        {"", 1, "ends"},
        {"game.exe+", 10, "ends"},
        {"game.exe++1", 10, "unexpected '+'"},
        {"[game.exe+10", 13, "column 1"},
        {"game.exe]", 9, "without a matching"},
        {"game.exe 10", 10, "after the expression"},
        {"0x", 1, "not a hexadecimal number"},
        {"0xZZ+1", 1, "not a hexadecimal number"},
        {"1+10000000000000000", 3, "64 bits"},
        {"game.exe*2", 9, "'*' multiplies a value read from the game"},
        {"2*3", 2, "'*' multiplies"},
        {"[1]*[2]", 4, "'*' multiplies"},
        {"2*game.exe", 2, "'*' multiplies"},
        {"2*[1]*3", 6, "one number times one [ ]"},
        {"2*", 3, "ends"},
        {"*2", 1, "unexpected '*'"},
        {"\"game.exe+1", 1, "closing"},
        {"\"\"+1", 1, "empty"},
        {"aob(, 90)", 5, "module name"},
        {"aob(game.exe 90)", 14, "','"},
        {"aob(game.exe, 90 9)", 18, "whole number of bytes"},
        {"aob(game.exe, 9? 90)", 15, "half-byte"},
        {"aob(game.exe, ?? ?\?)", 14, "fixed byte"},
        {"aob(game.exe, )", 14, "at least one byte"},
        {"aob(game.exe, 90 ZZ)", 18, "unexpected 'Z'"},
        {"игра.exe+10", 1, "unexpected 'и'; a module name with other characters"}, // the whole character
        // A term that is neither a number nor a name with an extension.
        {"game.exe+10h", 10, "\"10h\" is neither a hexadecimal number nor a module name"},
        {"game.exe+1O", 10, "\"1O\" is neither"},
        {"10.5", 1, "\"10.5\" is neither"},
        {".exe+1", 1, "\".exe\" is neither"},
        {"game!+1", 1, "\"game!\" is neither"},
        {"a.abcdefghi+1", 1, "neither"}, // an extension has at most 8 characters
        {"a._+1", 1, "neither"},
        {"kernel32+10", 1, "unknown name \"kernel32\"; a module name ends in its extension (kernel32.dll)"},
        {"[game.exe+10]+heroptr", 15, "unknown name \"heroptr\""}, // no symbols without a code cave
        // A subtracted module: the column of its sign.
        {"-game.exe", 1, "cannot be subtracted"},
        {"[game.exe+10] - Game.EXE", 15, "cannot be subtracted"},
        {"10-\"game.exe\"", 3, "cannot be subtracted"},
        {"\"a\tb.exe\"", 3, "control character"},
        {"game.exe+10ж", 12, "unexpected 'ж' after"},
        {"aob(game.exe, 90", 17, "')'"},
        {"10+\"*\"", 4, "the whole process (*) has no base"},
        {"[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]", 17, "nested"},
    };
    for (const Case& c : cases) {
        const auto result = parseAddressExpression(c.text);
        const auto* error = std::get_if<AddressSyntaxError>(&result);
        ASSERT_NE(error, nullptr) << c.text;
        EXPECT_EQ(error->column, c.column) << c.text << ": " << error->message;
        EXPECT_NE(error->message.find(c.words), std::string::npos) << c.text << ": " << error->message;
    }
}

// Symbols come last in the choice: a word that reads as a hexadecimal number stays a number even
// if a symbol has that name, as beef does, and a name with an extension stays a module.
TEST(AddressExpressionTest, ReadsTheSymbolsItIsGiven) {
    struct Case {
        std::string_view text;
        std::vector<AddressTerm> terms;
    };
    const Case cases[] = {
        {"[heroptr]+28", {pointer({symbol("heroptr")}), number(0x28)}},
        {"[[_slot2]+10]-8", {pointer({pointer({symbol("_slot2")}), number(0x10)}), number(8, true)}},
        {"10-heroptr", {number(0x10), symbol("heroptr", true)}}, // what a symbol stands for is its caller's
        {"beef+heroptr.dll", {number(0xBEEF), module("heroptr.dll")}}, // a number stays one; a name stays a module
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parsed(c.text, knownSymbol).terms, c.terms) << c.text;
    }
    // Symbol names must match in full and in case: HeroPtr is not heroptr, and hero is not taken
    // as its beginning. The column is that of the name, so 2 behind a bracket.
    for (const auto& [text, column] : {std::pair<std::string_view, size_t>{"HeroPtr+1", 1}, {"[hero]+1", 2}}) {
        const auto result = parseAddressExpression(text, knownSymbol);
        const auto* error = std::get_if<AddressSyntaxError>(&result);
        ASSERT_NE(error, nullptr) << text;
        EXPECT_EQ(error->column, column) << text;
        EXPECT_TRUE(error->message.starts_with("unknown name")) << error->message;
    }
}

TEST(AddressExpressionTest, LimitsWhatItReads) {
    const auto tooLong = parseAddressExpression(std::string(kMaxAddressTextBytes + 1, '1'));
    EXPECT_TRUE(std::holds_alternative<AddressSyntaxError>(tooLong));
    // Sixteen digits F fill the 64 bits exactly and are still accepted.
    EXPECT_TRUE(std::holds_alternative<AddressExpression>(parseAddressExpression(std::string(16, 'F'))));

    // Left without its closing bracket, so that the same text can end at the limit or go one byte
    // past it. The accepted text has 10 + 3 * kMaxPatternBytes + 1 characters and must also stay
    // within kMaxAddressTextBytes.
    std::string pattern = "aob(a.dll,";
    for (size_t i = 0; i < kMaxPatternBytes; ++i) {
        pattern += " 90";
    }
    EXPECT_TRUE(std::holds_alternative<AddressExpression>(parseAddressExpression(pattern + ")")));
    EXPECT_TRUE(std::holds_alternative<AddressSyntaxError>(parseAddressExpression(pattern + " 90)")));
}

TEST(AddressExpressionTest, FormatsWhatParsesBackTheSame) {
    const std::string_view texts[] = {
        "[[game.exe+0x1A2B3C]+10]+8",
        "-10+[\"mono-2.0-bdwgc.dll\"+4A0]-0x8",
        "aob(mono-2.0-bdwgc.dll, 48 8b ?? 05)+2",
        "[aob(\"odd,name.dll\", 90 ? C3)]",
        "\"ABCD\"+\"0x1.dll\"",
        "FFFFFFFFFFFFFFFF",
        "Game-Win64-Shipping.exe-10+\"Игра.exe\"+\"kernel32\"",
        "[heroptr]+28-_slot2",
        "10+1C*[game.exe+2FF8]-[8]*4",
    };
    for (const std::string_view text : texts) {
        const AddressExpression first = parsed(text, knownSymbol);
        const std::string formatted = formatAddressExpression(first);
        EXPECT_EQ(parsed(formatted, knownSymbol), first) << text << " -> " << formatted;
    }
    // Quoted only where a runtime, this one or an older one, would read another name.
    const std::pair<std::string_view, std::string_view> written[] = {
        {"[[game.exe+0x1A2B3C]+10]+8", "[[game.exe+1A2B3C]+10]+8"},
        {"aob(game.exe,48 8b ?? 05)", "aob(game.exe, 48 8B ?? 05)"},
        {"\"my.dll\"+1", "my.dll+1"},
        {"Game-Win64-Shipping.exe+10", "\"Game-Win64-Shipping.exe\"+10"},
        {"Pirates!.exe", "\"Pirates!.exe\""},
        {"0x1.dll", "\"0x1.dll\""},
        {"\"Tales of Zestiria.exe\"", "\"Tales of Zestiria.exe\""},
        {"[heroptr]+28", "[heroptr]+28"},
        {"aob( \"*\" , 90)", "aob(*, 90)"},
        {"[game.exe+8] * 0x1c - 4*[1]", "1C*[game.exe+8]-4*[1]"},
    };
    for (const auto& [text, formatted] : written) {
        EXPECT_EQ(formatAddressExpression(parsed(text, knownSymbol)), formatted) << text;
    }
}

TEST(AddressExpressionTest, OnlyASingleSmallNumberIsAPlainAddress) {
    uint32_t address = 0;
    EXPECT_TRUE(isPlainAddress(parsed("401000"), address));
    EXPECT_EQ(address, 0x401000u);
    EXPECT_TRUE(isPlainAddress(parsed("0xFFFFFFFF"), address));
    EXPECT_EQ(address, 0xFFFFFFFFu);
    for (const std::string_view text : {"100000000", "-10", "game.exe", "1+1", "[10]", "1*[10]"}) {
        EXPECT_FALSE(isPlainAddress(parsed(text), address)) << text;
    }
}

} // namespace
