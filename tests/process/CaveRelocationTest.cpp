#include "process/CaveRelocation.h"

#include "fakes/InjectionSample.h"

#include <gtest/gtest.h>

#include <map>

namespace {

uint64_t fieldValue(const std::vector<uint8_t>& code, uint32_t offset, uint32_t width) {
    uint64_t value = 0;
    for (uint32_t i = 0; i < width; ++i) {
        value |= uint64_t{code.at(offset + i)} << (8 * i);
    }
    return value;
}

SymbolLookup symbolsOf(std::map<std::string, uint64_t, std::less<>> table) {
    return [table = std::move(table)](std::string_view name) -> std::optional<uint64_t> {
        const auto it = table.find(name);
        return it == table.end() ? std::nullopt : std::optional<uint64_t>(it->second);
    };
}

// One field, in the cave (at cave+2, the code 16 bytes) or in the site's
// 8-byte patch (at site+1), with the label `here` at cave+0x10 and the
// symbol `hero` at 0x7FF6A0000100.
struct Case {
    const char* what;
    uint8_t bits;
    bool inSite;
    RelocationKind kind;
    RelocationTarget target;
    int64_t addend;
    uint64_t cave;
    uint64_t site;
    std::optional<uint64_t> value; // the field's value, none when refused
    const char* refusal = "";
};

TEST(CaveRelocationTest, FillsEachKindOfFieldOrSaysWhichIsOutOfReach) {
    using K = RelocationKind;
    using T = RelocationTarget;
    constexpr uint64_t kHero = 0x7FF6A0000100;
    const Case cases[] = {
        // site -> cave: the jump in. `next` is the field's end (site+5).
        {"jump in, near", 64, true, K::Rel32, T::Label, 0, 0x140100000, 0x140001000, 0x140100010 - 0x140001005},
        {"jump in, backwards", 64, true, K::Rel32, T::Label, 0, 0x13F000000, 0x140001000,
         static_cast<uint32_t>(0x13F000010 - 0x140001005)},
        {"jump in, 2 GiB - 1 ahead", 64, true, K::Rel32, T::Label, -0x10, 0x140001005 + 0x7FFFFFFF, 0x140001000,
         0x7FFFFFFF},
        {"jump in, 2 GiB ahead", 64, true, K::Rel32, T::Label, -0x10, 0x140001005 + 0x80000000, 0x140001000,
         std::nullopt, "site 1+1: label \"here\"-16 at 0x1C0001005 is out of reach of a rel32 field at 0x140001001 (+-2 GiB)"},
        {"jump in, 2 GiB behind", 64, true, K::Rel32, T::Label, -0x10, 0x140001005 - 0x80000000, 0x140001000,
         0x80000000},
        {"jump in, 2 GiB + 1 behind", 64, true, K::Rel32, T::Label, -0x10, 0x140001004 - 0x80000000, 0x140001000,
         std::nullopt, "out of reach of a rel32 field"},
        {"cave far from its module", 64, true, K::Rel32, T::Label, 0, 0x7FF600000000, 0x140001000, std::nullopt,
         "out of reach of a rel32 field at 0x140001001"},
        // cave -> return point (site + 8): `next` is cave+6.
        {"jump back", 64, false, K::Rel32, T::Return, 0, 0x140100000, 0x140001000,
         static_cast<uint32_t>(0x140001008 - 0x140100006)},
        {"jump back past a byte", 64, false, K::Rel32, T::Return, 1, 0x140100000, 0x140001000,
         static_cast<uint32_t>(0x140001009 - 0x140100006)},
        {"rip-relative to a symbol in reach", 64, false, K::Rel32, T::Symbol, 8, kHero - 0x1000, 0x140001000,
         0x1000 + 8 - 6},
        {"rip-relative to a symbol out of reach", 64, false, K::Rel32, T::Symbol, 0, 0x140100000, 0x140001000,
         std::nullopt, "cave+2: symbol \"hero\" at 0x7FF6A0000100 is out of reach"},
        {"rel8 127 ahead", 64, false, K::Rel8, T::Label, 0x7F - 0x10 + 6, 0x140100000, 0x140001000, 0x7F},
        {"rel8 128 ahead", 64, false, K::Rel8, T::Label, 0x80 - 0x10 + 6, 0x140100000, 0x140001000, std::nullopt,
         "cave+2: label \"here\"+118 at 0x140100086 is out of reach of a rel8 field at 0x140100002 (-128 to 127 bytes)"},
        {"rel8 128 behind", 64, false, K::Rel8, T::Label, -0x80 - 0x10 + 6, 0x140100000, 0x140001000, 0x80},
        {"rel8 129 behind", 64, false, K::Rel8, T::Label, -0x81 - 0x10 + 6, 0x140100000, 0x140001000, std::nullopt,
         "out of reach of a rel8 field"},
        {"rel8 from a site to its cave", 64, true, K::Rel8, T::Label, 0, 0x140100000, 0x140001000, std::nullopt,
         "site 1+1: label \"here\" at 0x140100010 is out of reach of a rel8 field"},
        {"abs64 of a label", 64, false, K::Abs64, T::Label, 8, 0x7FF600000000, 0x140001000, 0x7FF600000018},
        {"abs64 of a symbol", 64, false, K::Abs64, T::Symbol, -0x100, 0x140100000, 0x140001000, 0x7FF6A0000000},
        {"abs32 below 4 GiB in 64-bit code", 64, false, K::Abs32, T::Label, 0, 0x7FFE0000, 0x140001000, 0x7FFE0010},
        {"abs32 above 4 GiB", 64, false, K::Abs32, T::Label, 0, 0x140100000, 0x140001000, std::nullopt,
         "cave+2: label \"here\" at 0x140100010 lies above 4 GiB, beyond an abs32 field"},
        {"abs32 in 32-bit code", 32, false, K::Abs32, T::Label, 4, 0x00A00000, 0x00401000, 0x00A00014},
        {"abs32 of a return point", 32, false, K::Abs32, T::Return, 0, 0x00A00000, 0x00401000, 0x00401008},
        // 32-bit code reaches every place: its addresses wrap at 4 GiB.
        {"32-bit jump in across the wrap", 32, true, K::Rel32, T::Label, 0, 0xFFFF0000, 0x00001000,
         static_cast<uint32_t>(0xFFFF0010 - 0x00001005)},
        {"32-bit cave above 4 GiB", 32, true, K::Rel32, T::Label, 0, 0x100000000, 0x00401000, std::nullopt,
         "a 32-bit injection placed above 4 GiB"},
        {"32-bit symbol above 4 GiB", 32, false, K::Abs32, T::Symbol, 0, 0x00A00000, 0x00401000, std::nullopt,
         "cave+2: symbol \"hero\" at 0x7FF6A0000100 lies above 4 GiB, where 32-bit code cannot reach"},
    };
    for (const Case& c : cases) {
        Injection injection;
        injection.bits = c.bits;
        injection.code.assign(16, 0xCC);
        injection.caveSize = 32;
        injection.labels = {{"here", 0x10}};
        InjectionSite site;
        site.original.assign(8, 0x90);
        site.patch.assign(8, 0xE9);
        const uint32_t width = relocationWidth(c.kind);
        Relocation r{c.kind, c.inSite ? 1u : 2u, 0, c.target, "", 0, c.addend};
        r.next = isRelative(c.kind) ? (c.inSite ? 5u : 6u) : 0u;
        r.name = c.target == T::Label ? "here" : c.target == T::Symbol ? "hero" : "";
        (c.inSite ? site.relocations : injection.relocations).push_back(r);
        injection.sites.push_back(site);
        ASSERT_EQ(injectionProblem(injection), std::nullopt) << c.what;

        const auto result = relocateInjection(injection, {c.cave, {c.site}}, symbolsOf({{"hero", kHero}}));
        if (!c.value) {
            const auto* refusal = std::get_if<std::string>(&result);
            ASSERT_NE(refusal, nullptr) << c.what << ": filled in, should be refused";
            EXPECT_NE(refusal->find(c.refusal), std::string::npos) << c.what << ": " << *refusal;
            continue;
        }
        const auto* relocated = std::get_if<RelocatedInjection>(&result);
        ASSERT_NE(relocated, nullptr) << c.what << ": " << std::get<std::string>(result);
        const std::vector<uint8_t>& code = c.inSite ? relocated->sites.at(0) : relocated->cave;
        const uint64_t mask = width == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * width)) - 1;
        EXPECT_EQ(fieldValue(code, r.offset, width), *c.value & mask) << c.what;
        // The bytes around the field are left as they were.
        const std::vector<uint8_t>& before = c.inSite ? site.patch : injection.code;
        for (size_t i = 0; i < code.size(); ++i) {
            if (i < r.offset || i >= r.offset + width) {
                EXPECT_EQ(code[i], before[i]) << c.what << " byte " << i;
            }
        }
    }
}

TEST(CaveRelocationTest, RefusesASymbolWithoutAddressAndAPlacementOfAnotherShape) {
    const Injection injection = sampleInjection();
    const auto noSymbol = relocateInjection(injection, {0x140100000, {0x140001000}}, symbolsOf({}));
    ASSERT_TRUE(std::holds_alternative<std::string>(noSymbol));
    EXPECT_NE(std::get<std::string>(noSymbol).find("the symbol \"other\" has no address yet"), std::string::npos);
    const auto twoSites = relocateInjection(injection, {0x140100000, {1, 2}}, symbolsOf({{"other", 0x140100800}}));
    ASSERT_TRUE(std::holds_alternative<std::string>(twoSites));
}

class OwnPatchTest : public ::testing::Test {
protected:
    static constexpr uint64_t kCave = 0x140100000;
    static constexpr uint64_t kSite = 0x140001000;

    Injection injection = sampleInjection();

    std::vector<uint8_t> placedPatch(uint64_t cave, uint64_t site) const {
        const auto result = relocateInjection(injection, {cave, {site}}, [](std::string_view) { return 0x140100800; });
        return std::get<RelocatedInjection>(result).sites.at(0);
    }
};

TEST_F(OwnPatchTest, OurJumpIsOursAndLeadsToTheCaveItWasMadeFor) {
    const OwnPatch found = matchOwnPatch(injection, 0, kSite, placedPatch(kCave, kSite));
    EXPECT_TRUE(found.ours);
    EXPECT_EQ(found.cave, kCave);
    const OwnPatch elsewhere = matchOwnPatch(injection, 0, kSite + 0x20, placedPatch(kCave - 0x5000, kSite + 0x20));
    EXPECT_TRUE(elsewhere.ours);
    EXPECT_EQ(elsewhere.cave, kCave - 0x5000);
}

TEST_F(OwnPatchTest, OtherBytesAreNotOurs) {
    EXPECT_FALSE(matchOwnPatch(injection, 0, kSite, injection.sites[0].original).ours);
    std::vector<uint8_t> changed = placedPatch(kCave, kSite);
    changed.back() = 0xCC; // outside the field
    EXPECT_FALSE(matchOwnPatch(injection, 0, kSite, changed).ours);
    std::vector<uint8_t> shorter = placedPatch(kCave, kSite);
    shorter.pop_back();
    EXPECT_FALSE(matchOwnPatch(injection, 0, kSite, shorter).ours);
    EXPECT_FALSE(matchOwnPatch(injection, 1, kSite, placedPatch(kCave, kSite)).ours) << "no second site";
}

// A patch with a second field: its own return point, and another jump into the cave.
TEST_F(OwnPatchTest, FieldsThatDisagreeAreNotOurs) {
    InjectionSite& site = injection.sites[0];
    site.original.assign(15, 0x90);
    site.patch = {0xE9, 0, 0, 0, 0, 0xE9, 0, 0, 0, 0, 0xE9, 0, 0, 0, 0};
    site.relocations.push_back({RelocationKind::Rel32, 6, 10, RelocationTarget::Return, "", 0, 0});
    site.relocations.push_back({RelocationKind::Rel32, 11, 15, RelocationTarget::Label, "hero", 0, 0});
    ASSERT_EQ(injectionProblem(injection), std::nullopt);
    const std::vector<uint8_t> placed = placedPatch(kCave, kSite);
    EXPECT_TRUE(matchOwnPatch(injection, 0, kSite, placed).ours);

    std::vector<uint8_t> wrongReturn = placed;
    ++wrongReturn[6];
    EXPECT_FALSE(matchOwnPatch(injection, 0, kSite, wrongReturn).ours);
    std::vector<uint8_t> twoCaves = placed;
    ++twoCaves[11];
    EXPECT_FALSE(matchOwnPatch(injection, 0, kSite, twoCaves).ours);
}

TEST_F(OwnPatchTest, A32BitJumpLeadsToA32BitCaveAcrossTheWrap) {
    injection.bits = 32;
    injection.relocations.clear();
    const std::vector<uint8_t> placed = placedPatch(0xFFFF0000, 0x1000);
    const OwnPatch found = matchOwnPatch(injection, 0, 0x1000, placed);
    EXPECT_TRUE(found.ours);
    EXPECT_EQ(found.cave, 0xFFFF0000u);
}

// Our cave is our code as relocated for where it lies, whatever its slots
// hold; the same code relocated for another place, or other code, is not.
TEST_F(OwnPatchTest, OurCaveIsOurCodeRelocatedForItsPlaceWhateverItsSlotsHold) {
    const auto symbols = symbolsOf({{"other", kCave + 0x800}});
    const CavePlacement placement{kCave, {kSite}};
    const auto placed = std::get<RelocatedInjection>(relocateInjection(injection, placement, symbols));
    std::vector<uint8_t> cave = placed.cave;
    cave.resize(injection.caveSize, 0);
    cave[40] = 0x78; // the hero pointer the cave captured
    EXPECT_TRUE(matchesOwnCave(injection, placement, symbols, cave));
    EXPECT_FALSE(matchesOwnCave(injection, {kCave + 0x1000, {kSite}}, symbols, cave)) << "made for another place";
    EXPECT_FALSE(matchesOwnCave(injection, {kCave, {kSite + 8}}, symbols, cave)) << "returns to another site";
    EXPECT_FALSE(matchesOwnCave(injection, placement, symbolsOf({{"other", kCave + 0x900}}), cave));
    std::vector<uint8_t> zeros(injection.caveSize, 0);
    EXPECT_FALSE(matchesOwnCave(injection, placement, symbols, zeros)) << "another program's empty cave";
    cave[0] = 0x90;
    EXPECT_FALSE(matchesOwnCave(injection, placement, symbols, cave));
    EXPECT_FALSE(matchesOwnCave(injection, placement, symbols, std::span(placed.cave).first(10)));
}

// Another injection's slot that has no address here yet cannot be told; the rest still must match.
TEST_F(OwnPatchTest, AFieldOfASymbolWithoutAnAddressIsLeftOut) {
    const CavePlacement placement{kCave, {kSite}};
    const auto placed =
        std::get<RelocatedInjection>(relocateInjection(injection, placement, symbolsOf({{"other", kCave + 0x800}})));
    const SymbolLookup none = [](std::string_view) { return std::optional<uint64_t>(); };
    EXPECT_TRUE(matchesOwnCave(injection, placement, none, placed.cave));
    std::vector<uint8_t> changed = placed.cave;
    changed[15] ^= 1; // the jump back
    EXPECT_FALSE(matchesOwnCave(injection, placement, none, changed));
}

} // namespace
