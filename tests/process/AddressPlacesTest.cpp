#include "process/AddressPlaces.h"

#include "fakes/FakeProcessMemory.h"
#include "fakes/FakeTargetModules.h"
#include "process/PlaceResolver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

namespace {

bool caveSlot(std::string_view name) { return name == "heroptr" || name == "flag"; }

std::vector<AddressExpression> parsedAll(std::initializer_list<std::string_view> texts) {
    std::vector<AddressExpression> expressions;
    for (const std::string_view text : texts) {
        auto result = parseAddressExpression(text, caveSlot);
        if (const auto* error = std::get_if<AddressSyntaxError>(&result)) {
            ADD_FAILURE() << text << ": " << error->message;
            continue;
        }
        expressions.push_back(std::get<AddressExpression>(std::move(result)));
    }
    return expressions;
}

using Op = AddressPlaces::Step::Op;

std::vector<Op> ops(std::span<const AddressPlaces::Step> program) {
    std::vector<Op> out;
    for (const auto& step : program) {
        out.push_back(step.op);
    }
    return out;
}

} // namespace

TEST(AddressPlacesTest, ModuleNamesFoldToOneCaseAsWindowsComparesThem) {
    struct Case {
        std::string_view name;
        std::string_view folded;
    };
    const Case cases[] = {
        {"Game.EXE", "game.exe"},
        {"ИГРА.exe", "игра.exe"},                            // Cyrillic
        {"ЁЖИК Ѓ.dll", "ёжик ѓ.dll"},                        // Cyrillic beyond the Russian letters
        {"ΣΟΦΟΣ.dll", "σοφοσ.dll"},                          // Greek
        {"σοφος.dll", "σοφοσ.dll"},                          // the final sigma is a sigma in upper case too
        {"ΆΈΉ.dll", "άέή.dll"},                              // Greek with tonos
        {"CAFÉ ÀÑØÞ.exe", "café àñøþ.exe"},                  // Latin-1
        {"Ÿ.exe", "ÿ.exe"},                                  // ÿ's upper case lies in Latin Extended-A
        {"ŁÓDŹ ŐŒ.exe", "łódź őœ.exe"},                      // Latin Extended-A
        {"ȘTEFAN Ǎ.dll", "ștefan ǎ.dll"},                    // Latin Extended-B
        {"ẠẾ.dll", "ạế.dll"},                                // Latin Extended Additional (Vietnamese)
        {"ＡＢ.dll", "ａｂ.dll"},                            // full-width Latin
        {"ß.dll", "ß.dll"},                                  // no one-letter upper case: stays
        {"\u212A.dll", "\u212A.dll"},                        // the Kelvin sign is no K to Windows
        {"\u0130.dll", "\u0130.dll"},                        // nor is the dotted capital I an I
        {"\U00010400.dll", "\U00010400.dll"},                // beyond the plane: Windows folds UTF-16 units
        // Bytes that are not UTF-8 stay as they are, and the rest still folds.
        {"\xC0\xAF" "A", "\xC0\xAF" "a"},                    // an overlong '/'
        {"\xED\xA0\x80" "B", "\xED\xA0\x80" "b"},            // a surrogate
        {"\xD0" "Ж", "\xD0" "ж"},                            // a cut sequence before a whole one
        {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},            // beyond U+10FFFF
        {"\xFF\xFE", "\xFF\xFE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(foldModuleName(c.name), c.folded) << c.name;
    }
}

TEST(AddressPlacesTest, NamesOfOneModuleShareASlotAndSymbolsGetTheirOwn) {
    const AddressPlaces places(parsedAll({"\"Игра.exe\"+10", "[\"ИГРА.EXE\"+8]+heroptr", "[heroptr]+28", "flag",
                                          "aob(игра.EXE, 90)+HEROPTR.dll"}));
    EXPECT_EQ(places.modules(), (std::vector<std::string>{"игра.exe", "heroptr.dll"}));
    EXPECT_EQ(places.symbols(), (std::vector<std::string>{"heroptr", "flag"}));
    EXPECT_EQ(ops(places.program(3)), (std::vector<Op>{Op::Open, Op::AddSymbol, Op::Deref, Op::AddNumber}));
    const AddressPlaces indexed(parsedAll({"-1C*[[flag]+4]"}));
    EXPECT_EQ(ops(indexed.program(1)),
              (std::vector<Op>{Op::Open, Op::Open, Op::AddSymbol, Op::Deref, Op::AddNumber, Op::Index}));
    EXPECT_EQ(indexed.program(1)[5].value, 0x1Cu) << "the factor";
    EXPECT_TRUE(indexed.program(1)[5].negative);
    EXPECT_EQ(places.program(3)[1].value, 0u);
    EXPECT_EQ(places.program(4)[0].value, 1u);
    EXPECT_EQ(places.program(2)[4].value, 0u) << "heroptr in place 2 is the slot of place 3's";
}

// Until symbols get their addresses, a place that names one is unresolved, and no pointer is read through it.
TEST(AddressPlacesTest, APlaceWithASymbolIsUnresolved) {
    auto places = std::make_shared<const AddressPlaces>(parsedAll({"[flag]+8"}));
    FakeProcessMemory memory;
    PlaceResolver resolver(places, std::make_shared<FakeTargetModules>(), 8);
    (void)resolver.refresh(memory);
    (void)memory.takeCalls();
    const PlaceResult result = resolver.resolve(1, memory);
    EXPECT_EQ(result.failure, PlaceFailure::SymbolAbsent);
    EXPECT_EQ(result.slot, 0u);
    EXPECT_TRUE(memory.takeCalls().empty());
}
