#include "process/PlaceResolver.h"

#include "fakes/FakeProcessMemory.h"
#include "fakes/FakeTargetModules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>

namespace {

AddressExpression parsed(std::string_view text) {
    auto result = parseAddressExpression(text);
    if (const auto* error = std::get_if<AddressSyntaxError>(&result)) {
        ADD_FAILURE() << text << ": " << error->message;
        return {};
    }
    return std::get<AddressExpression>(result);
}

void mapU64(FakeProcessMemory& memory, uint64_t address, uint64_t v) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 8; ++i) {
        bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    memory.map(address, bytes);
}

// A target with the expressions `texts` as places 1, 2, ...
class PlaceResolverTest : public ::testing::Test {
protected:
    void places(std::initializer_list<std::string_view> texts, unsigned pointerBytes = 8) {
        std::vector<AddressExpression> expressions;
        for (const std::string_view t : texts) {
            expressions.push_back(parsed(t));
        }
        table = std::make_shared<const AddressPlaces>(std::move(expressions));
        modules = std::make_shared<FakeTargetModules>(pointerBytes);
        resolver = std::make_unique<PlaceResolver>(table, modules);
    }
    PlaceResult resolve(uint32_t place) { return resolver->resolve(place, memory); }
    int imageReads(uint64_t base) {
        const auto calls = memory.takeCalls();
        return static_cast<int>(std::ranges::count_if(calls, [&](const FakeProcessMemory::Call& c) {
            return c.op == FakeProcessMemory::Op::Read && c.address == base;
        }));
    }

    FakeProcessMemory memory;
    std::shared_ptr<const AddressPlaces> table;
    std::shared_ptr<FakeTargetModules> modules;
    std::unique_ptr<PlaceResolver> resolver;
};

TEST_F(PlaceResolverTest, ResolvesEveryKindOfTermInA64BitTarget) {
    places({"game.exe+1A2B3C", "7FF6A0001000", "[[GAME.EXE+100]+10]+8", "aob(game.exe, 48 8B 05 ?? ?? ?? ?\?)+3",
            "[aob(game.exe, 48 8B 05)+3]-20", "-8+[140000100]"});
    constexpr uint64_t kBase = 0x140000000;
    modules->load("kernel32.dll", 0x7FF800000000, 0x1000);
    modules->load("Game.exe", kBase, 0x400);
    memory.map(kBase, std::vector<uint8_t>(0x400, 0));
    memory.map(kBase + 0x200, {0x90, 0x48, 0x8B, 0x05, 0x11, 0x22, 0x33, 0x44});
    // Two heap objects above 4 GiB: the executable's pointer leads to one, whose field leads to the other.
    mapU64(memory, kBase + 0x100, 0x2A000001000);
    mapU64(memory, 0x2A000001010, 0x2B000002000);
    mapU64(memory, kBase + 0x204, 0x5500000000);
    ASSERT_TRUE(resolver->refresh(memory));
    EXPECT_EQ(resolver->pointerBytes(), 8u);

    const uint64_t expected[] = {kBase + 0x1A2B3C, 0x7FF6A0001000, 0x2B000002008, kBase + 0x204,
                                 0x5500000000 - 0x20, 0x2A000001000 - 8};
    for (uint32_t place = 1; place <= std::size(expected); ++place) {
        const PlaceResult r = resolve(place);
        EXPECT_TRUE(r.ok()) << "place " << place;
        EXPECT_EQ(r.address, expected[place - 1]) << "place " << place;
    }
}

TEST_F(PlaceResolverTest, A32BitTargetReadsFourBytePointersAndWrapsAt4GiB) {
    places({"[game.exe+10]+4", "[game.exe+14]-8", "game.exe+FFFFFFFF"}, 4);
    modules->load("game.exe", 0x400000, 0x100);
    // Eight bytes at the pointer: only the first four count.
    memory.map(0x400010, {0x00, 0x10, 0x00, 0x20, 0xAA, 0xBB, 0xCC, 0xDD});
    memory.mapU32(0x400014, 4);
    ASSERT_TRUE(resolver->refresh(memory));
    EXPECT_EQ(resolver->pointerBytes(), 4u);
    EXPECT_EQ(resolve(1).address, 0x20001004u);
    EXPECT_EQ(resolve(2).address, 0xFFFFFFFCu) << "4 - 8 wraps as the game's own arithmetic does";
    EXPECT_EQ(resolve(3).address, 0x3FFFFFu);
}

TEST_F(PlaceResolverTest, AChainBrokenAtAnyLevelHasNoAddress) {
    places({"[[[game.exe+100]+10]+20]+8"});
    modules->load("game.exe", 0x140000000, 0x1000);
    ASSERT_TRUE(resolver->refresh(memory));
    struct Case {
        std::string_view name;
        std::vector<std::pair<uint64_t, uint64_t>> pointers; // address, value
        PlaceFailure failure;
        uint32_t level;
        uint64_t at;
    };
    const Case cases[] = {
        {"first pointer unreadable", {}, PlaceFailure::UnreadablePointer, 1, 0x140000100},
        {"first pointer null", {{0x140000100, 0}}, PlaceFailure::NullPointer, 1, 0x140000100},
        {"second unreadable", {{0x140000100, 0x3000}}, PlaceFailure::UnreadablePointer, 2, 0x3010},
        {"second null", {{0x140000100, 0x3000}, {0x3010, 0}}, PlaceFailure::NullPointer, 2, 0x3010},
        {"third unreadable", {{0x140000100, 0x3000}, {0x3010, 0x5000}}, PlaceFailure::UnreadablePointer, 3, 0x5020},
        {"third null", {{0x140000100, 0x3000}, {0x3010, 0x5000}, {0x5020, 0}}, PlaceFailure::NullPointer, 3, 0x5020},
    };
    for (const Case& c : cases) {
        FakeProcessMemory fresh;
        for (const auto& [at, value] : c.pointers) {
            mapU64(fresh, at, value);
        }
        const PlaceResult r = resolver->resolve(1, fresh);
        EXPECT_EQ(r.failure, c.failure) << c.name;
        EXPECT_EQ(r.level, c.level) << c.name;
        EXPECT_EQ(r.pointerAt, c.at) << c.name;
    }
    // A pointer cut short by unmapped memory is as unreadable as a missing one.
    FakeProcessMemory shortRead;
    shortRead.map(0x140000100, {1, 2, 3, 4});
    EXPECT_EQ(resolver->resolve(1, shortRead).failure, PlaceFailure::UnreadablePointer);
}

TEST_F(PlaceResolverTest, AModuleLoadedLateResolvesAtTheNextRefresh) {
    places({"late.dll+10", "[late.dll+20]", "1000"});
    EXPECT_TRUE(resolve(3).ok()) << "a place without modules needs no refresh";
    EXPECT_FALSE(resolver->refresh(memory));
    const PlaceResult before = resolve(1);
    EXPECT_EQ(before.failure, PlaceFailure::ModuleAbsent);
    EXPECT_EQ(table->modules()[before.slot], "late.dll");
    EXPECT_EQ(resolve(2).failure, PlaceFailure::ModuleAbsent);
    EXPECT_TRUE(memory.takeCalls().empty()) << "an unresolved module reads nothing of the target";

    modules->unlistable(true);
    EXPECT_FALSE(resolver->refresh(memory));
    modules->unlistable(false);
    modules->load("LATE.DLL", 0x7FF000000000, 0x1000);
    EXPECT_TRUE(resolver->refresh(memory));
    EXPECT_TRUE(resolver->resolved());
    EXPECT_EQ(resolve(1).address, 0x7FF000000010u);

    const int requests = modules->listRequests();
    EXPECT_TRUE(resolver->refresh(memory));
    EXPECT_EQ(modules->listRequests(), requests) << "once resolved, a refresh asks nothing of the target";
}

TEST_F(PlaceResolverTest, AMissingPatternIsSearchedLessAndLessOftenUntilItAppears) {
    places({"aob(game.exe, DE AD ?? EF)+1"});
    constexpr uint64_t kBase = 0x10000;
    modules->load("game.exe", kBase, 0x40);
    memory.map(kBase, std::vector<uint8_t>(0x40, 0xCC));
    (void)memory.takeCalls();

    // Searched at refreshes 1, 3, 6, 11, 20, 29 ...: waits of 1, 2, 4, then 8 refreshes.
    std::vector<int> searchedAt;
    for (int refresh = 1; refresh <= 30; ++refresh) {
        EXPECT_FALSE(resolver->refresh(memory));
        if (imageReads(kBase) > 0) {
            searchedAt.push_back(refresh);
        }
    }
    EXPECT_EQ(searchedAt, (std::vector<int>{1, 3, 6, 11, 20, 29}));
    EXPECT_EQ(resolve(1).failure, PlaceFailure::PatternAbsent);

    // The game unpacks its code: found at the next search.
    memory.map(kBase + 0x30, {0xDE, 0xAD, 0x00, 0xEF});
    bool found = false;
    for (int refresh = 0; refresh < 9 && !found; ++refresh) {
        found = resolver->refresh(memory);
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(resolve(1).address, kBase + 0x31);
}

TEST_F(PlaceResolverTest, APatternInAModuleLoadedLateIsSearchedAtOnce) {
    places({"aob(game.exe, DE AD)"});
    modules->load("other.dll", 0x90000, 0x10);
    EXPECT_FALSE(resolver->refresh(memory));
    // Not loaded yet, so not searched; once it is, it is searched at the first refresh.
    modules->load("game.exe", 0x20000, 0x10);
    memory.map(0x20000, {0xDE, 0xAD});
    (void)memory.takeCalls();
    EXPECT_TRUE(resolver->refresh(memory));
    EXPECT_EQ(resolve(1).address, 0x20000u);
}

TEST_F(PlaceResolverTest, ModulesAndPatternsAreResolvedOnceForAllPlaces) {
    places({"game.exe+1", "GAME.exe+2", "aob(game.exe, 01 02)", "aob(Game.exe, 01 02)+4", "aob(game.exe, 01 ?\?)"});
    EXPECT_EQ(table->modules().size(), 1u);
    EXPECT_EQ(table->patterns().size(), 2u);
}

} // namespace
