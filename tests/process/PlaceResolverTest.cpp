#include "process/PlaceResolver.h"

#include "fakes/FakeProcessMemory.h"
#include "fakes/FakeTargetModules.h"
#include "process/PageKnowledge.h"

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
        resolver = std::make_unique<PlaceResolver>(table, modules, pointerBytes);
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

TEST_F(PlaceResolverTest, A32BitTargetReadsFourBytePointersAndRefusesWhatDoesNotFitThem) {
    struct Case {
        std::string_view text;
        uint64_t address; // 0: out of range
    };
    const Case cases[] = {
        {"[game.exe+10]+4", 0x20001004},
        {"game.exe+10-8+8", 0x400010},
        {"-8+[game.exe+14]+8", 4}, // a sum may fall below 0 on the way
        {"[game.exe+14]-8", 0},    // 4 - 8: below 0
        {"game.exe+FFFFFFFF", 0},  // past 4 GiB
        {"FFFFFFFF", 0xFFFFFFFF},
        {"7FF6A0001000", 0}, // a 64-bit number
        {"[7FF6A0001000]+8", 0},
        {"[game.exe+18]+FFFFF000", 0}, // the pointer plus the offset passes 4 GiB
    };
    std::vector<std::string_view> texts;
    for (const Case& c : cases) {
        texts.push_back(c.text);
    }
    std::vector<AddressExpression> expressions;
    for (const std::string_view t : texts) {
        expressions.push_back(parsed(t));
    }
    table = std::make_shared<const AddressPlaces>(std::move(expressions));
    modules = std::make_shared<FakeTargetModules>(4);
    resolver = std::make_unique<PlaceResolver>(table, modules, 4);
    modules->load("game.exe", 0x400000, 0x100);
    // Eight bytes at the pointer: only the first four count.
    memory.map(0x400010, {0x00, 0x10, 0x00, 0x20, 0xAA, 0xBB, 0xCC, 0xDD});
    memory.mapU32(0x400014, 4);
    memory.mapU32(0x400018, 0x2000);
    ASSERT_TRUE(resolver->refresh(memory));
    EXPECT_EQ(resolver->pointerBytes(), 4u);
    for (uint32_t place = 1; place <= std::size(cases); ++place) {
        const Case& c = cases[place - 1];
        const PlaceResult r = resolve(place);
        if (c.address == 0) {
            EXPECT_EQ(r.failure, PlaceFailure::OutOfRange) << c.text << " gave " << std::hex << r.address;
        } else {
            EXPECT_TRUE(r.ok()) << c.text;
            EXPECT_EQ(r.address, c.address) << c.text;
        }
    }
}

TEST_F(PlaceResolverTest, A32BitGameOnA64BitSystemMatchesOnlyItsOwnModules) {
    places({"ntdll.dll+10", "game.exe+10"}, 4);
    // As Toolhelp lists them for a 32-bit game: 64-bit system modules first,
    // one of them below 4 GiB (as on Windows 7), and the game's own after them.
    modules->load("ntdll.dll", 0x7FFB10000000, 0x1F0000, 8);
    modules->load("game.exe", 0x74000000, 0x100000, 8);
    modules->load("ntdll.dll", 0x77000000, 0x180000, 4);
    modules->load("game.exe", 0x400000, 0x1000, 4);
    ASSERT_TRUE(resolver->refresh(memory));
    EXPECT_EQ(resolve(1).address, 0x77000010u);
    EXPECT_EQ(resolve(2).address, 0x400010u);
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

TEST_F(PlaceResolverTest, APatternIsSearchedInTheRefreshThatFindsItsModule) {
    places({"aob(game.exe, DE AD)"});
    modules->load("other.dll", 0x90000, 0x10);
    EXPECT_FALSE(resolver->refresh(memory));
    modules->load("game.exe", 0x20000, 0x10);
    memory.map(0x20000, {0xDE, 0xAD});
    // The list is looked at again after a wait; the refresh that finds the module searches it.
    bool found = false;
    for (int refresh = 0; refresh < 2 && !found; ++refresh) {
        found = resolver->refresh(memory);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(resolve(1).address, 0x20000u);
}

TEST_F(PlaceResolverTest, AMissingModuleIsListedLessAndLessOften) {
    places({"absent.dll+10"});
    std::vector<int> listedAt;
    for (int refresh = 1; refresh <= 30; ++refresh) {
        const int before = modules->listRequests();
        EXPECT_FALSE(resolver->refresh(memory));
        if (modules->listRequests() > before) {
            listedAt.push_back(refresh);
        }
    }
    EXPECT_EQ(listedAt, (std::vector<int>{1, 3, 6, 11, 20, 29}));
}

TEST_F(PlaceResolverTest, AModuleUnloadedIsForgottenAndFollowedToItsNewBase) {
    places({"bank.dll+1000", "aob(bank.dll, 5A 5A)+1"});
    constexpr uint64_t kOld = 0x1B0000000;
    constexpr uint64_t kNew = 0x1C0000000;
    modules->load("bank.dll", kOld, 0x2000);
    memory.map(kOld, std::vector<uint8_t>(0x2000, 0));
    memory.map(kOld + 0x40, {0x5A, 0x5A});
    ASSERT_TRUE(resolver->refresh(memory));
    ASSERT_EQ(resolve(2).address, kOld + 0x41);

    // While it stays, a look at its base's region is all a check costs.
    (void)memory.takeCalls();
    const int requests = modules->listRequests();
    resolver->checkModules(memory);
    EXPECT_EQ(memory.takeCalls(), (std::vector<FakeProcessMemory::Call>{{FakeProcessMemory::Op::Query, kOld, 0, 0}}));
    EXPECT_EQ(modules->listRequests(), requests);
    EXPECT_TRUE(resolver->resolved());

    // Unloaded: its old range holds something else now.
    modules->unload("bank.dll");
    memory.unmap(kOld, 0x2000);
    memory.setRegion({kOld, 0x10000, kOld, MemoryRegion::kCommit, 0x04, MemoryRegion::kPrivate});
    resolver->checkModules(memory);
    EXPECT_FALSE(resolver->resolved());
    EXPECT_EQ(resolve(1).failure, PlaceFailure::ModuleAbsent);
    EXPECT_EQ(resolve(2).failure, PlaceFailure::PatternAbsent);
    EXPECT_FALSE(resolver->refresh(memory));

    // Loaded again elsewhere: the next refresh that lists the modules finds it, and its pattern anew.
    modules->load("bank.dll", kNew, 0x2000);
    memory.map(kNew, std::vector<uint8_t>(0x2000, 0));
    memory.map(kNew + 0x80, {0x5A, 0x5A});
    bool found = false;
    for (int refresh = 0; refresh < 2 && !found; ++refresh) {
        found = resolver->refresh(memory);
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(resolve(1).address, kNew + 0x1000);
    EXPECT_EQ(resolve(2).address, kNew + 0x81);
}

TEST_F(PlaceResolverTest, APointerOnAGuardPageIsNeverRead) {
    places({"[[game.exe+100]+10]+8"});
    constexpr uint64_t kBase = 0x140000000;
    constexpr uint64_t kTrap = 0x2A000000000;
    modules->load("game.exe", kBase, 0x1000);
    memory.map(kBase, std::vector<uint8_t>(0x1000, 0));
    mapU64(memory, kBase + 0x100, kTrap);
    mapU64(memory, kTrap + 0x10, 0x2B000000000);
    memory.setRegion({kTrap, 0x1000, kTrap, MemoryRegion::kCommit, 0x104, MemoryRegion::kPrivate});
    ASSERT_TRUE(resolver->refresh(memory));
    (void)memory.takeCalls();

    PageKnowledge pages;
    const PlaceResult r = resolver->resolve(1, memory, &pages);
    EXPECT_EQ(r.failure, PlaceFailure::GuardedPointer);
    EXPECT_EQ(r.level, 2u);
    EXPECT_EQ(r.pointerAt, kTrap + 0x10);
    for (const auto& call : memory.takeCalls()) {
        EXPECT_FALSE(call.op == FakeProcessMemory::Op::Read && call.address >= kTrap && call.address < kTrap + 0x1000)
            << "the guard page was read";
    }

    // Without the guard the chain resolves; the pages it learnt are not looked at again.
    memory.setRegion({kTrap, 0x1000, kTrap, MemoryRegion::kCommit, 0x04, MemoryRegion::kPrivate});
    EXPECT_EQ(resolver->resolve(1, memory, &pages).address, 0x2B000000008u);
    (void)memory.takeCalls();
    EXPECT_EQ(resolver->resolve(1, memory, &pages).address, 0x2B000000008u);
    EXPECT_EQ(memory.takeCalls(), (std::vector<FakeProcessMemory::Call>{{FakeProcessMemory::Op::Read, kBase + 0x100, 8, 0},
                                                                       {FakeProcessMemory::Op::Read, kTrap + 0x10, 8, 0}}));
}

TEST_F(PlaceResolverTest, APatternOfTheWholeProcessIsFoundOutsideEveryModule) {
    places({"aob(*, DE AD ?? EF)+1", "[aob(*, DE AD ?? EF)+8]+10"});
    EXPECT_TRUE(table->modules().empty()) << "the whole process is no module";
    constexpr uint64_t kJit = 0x3B000000000;
    memory.map(kJit, std::vector<uint8_t>(0x1000, 0xCC));
    memory.setProtection(kJit, 0x40);

    // Searched at refreshes 1, 3, 6, 11, 20, 37, ...: it waits up to 64 refreshes, not 8.
    std::vector<int> searchedAt;
    for (int refresh = 1; refresh <= 40; ++refresh) {
        EXPECT_FALSE(resolver->refresh(memory));
        if (imageReads(kJit) > 0) {
            searchedAt.push_back(refresh);
        }
    }
    EXPECT_EQ(searchedAt, (std::vector<int>{1, 3, 6, 11, 20, 37}));
    EXPECT_EQ(resolve(1).failure, PlaceFailure::PatternAbsent);

    // The game compiles the method: found at the next search.
    memory.map(kJit + 0x100, {0xDE, 0xAD, 0x00, 0xEF});
    mapU64(memory, kJit + 0x108, 0x2A000001000);
    bool found = false;
    for (int refresh = 0; refresh < 64 && !found; ++refresh) {
        found = resolver->refresh(memory);
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(resolve(1).address, kJit + 0x101);
    EXPECT_EQ(resolve(2).address, 0x2A000001010u);

    // The code is freed: the match is forgotten, and the places have no address.
    resolver->checkModules(memory);
    EXPECT_TRUE(resolver->resolved());
    memory.unmap(kJit, 0x1000);
    resolver->checkModules(memory);
    EXPECT_FALSE(resolver->resolved());
    EXPECT_EQ(resolve(1).failure, PlaceFailure::PatternAbsent);
}

// Memory freed and allocated again stays readable: the match is looked at
// again, one small read, and forgotten once the pattern is no longer there.
TEST_F(PlaceResolverTest, AWholeProcessMatchIsForgottenOnceItsBytesAreNoLongerThePattern) {
    places({"aob(*, DE AD ?? EF)+1"});
    constexpr uint64_t kJit = 0x3B000000000;
    memory.map(kJit, std::vector<uint8_t>(0x1000, 0xCC));
    memory.setProtection(kJit, 0x40);
    memory.map(kJit + 0x100, {0xDE, 0xAD, 0x00, 0xEF});
    ASSERT_TRUE(resolver->refresh(memory));
    ASSERT_EQ(resolve(1).address, kJit + 0x101);

    memory.map(kJit + 0x102, {0x77}); // a wildcard: still the pattern
    (void)memory.takeCalls();
    resolver->checkModules(memory);
    EXPECT_EQ(resolve(1).address, kJit + 0x101);
    const auto calls = memory.takeCalls();
    EXPECT_EQ(std::ranges::count_if(calls, [](const auto& c) { return c.op == FakeProcessMemory::Op::Read; }), 1);

    memory.map(kJit + 0x100, std::vector<uint8_t>(4, 0xCC)); // freed, and the region given to other code
    memory.map(kJit + 0x800, {0xDE, 0xAD, 0x01, 0xEF});
    resolver->checkModules(memory);
    EXPECT_EQ(resolve(1).failure, PlaceFailure::PatternAbsent);
    EXPECT_FALSE(resolver->resolved());
    EXPECT_TRUE(resolver->refresh(memory)) << "searched again at once";
    EXPECT_EQ(resolve(1).address, kJit + 0x801);
}

TEST_F(PlaceResolverTest, AnIndexIsTheValueReadTimesItsFactorAndMayBeZero) {
    places({"game.exe+3000+1C*[game.exe+2FF8]+4", "game.exe+3000+[game.exe+2FF0]*1C", "[game.exe+2FF0]",
            "game.exe+3000-8*[game.exe+2FE8]", "2*[game.exe+2FE0]", "10*[game.exe+2FD0]"});
    constexpr uint64_t kBase = 0x140000000;
    modules->load("game.exe", kBase, 0x4000);
    mapU64(memory, kBase + 0x2FF8, 3);
    mapU64(memory, kBase + 0x2FF0, 0);
    mapU64(memory, kBase + 0x2FE8, 2);
    mapU64(memory, kBase + 0x2FE0, 0x8000000000000000); // twice that passes 2^64
    ASSERT_TRUE(resolver->refresh(memory));
    EXPECT_EQ(resolve(1).address, kBase + 0x3000 + 0x1C * 3 + 4);
    EXPECT_EQ(resolve(2).address, kBase + 0x3000) << "index 0 is the first element";
    EXPECT_EQ(resolve(3).failure, PlaceFailure::NullPointer) << "a pointer of 0 is still none";
    EXPECT_EQ(resolve(4).address, kBase + 0x3000 - 0x10);
    EXPECT_EQ(resolve(5).failure, PlaceFailure::OutOfRange);
    // The index is read like a pointer: where it cannot be, the level and the place say so.
    const PlaceResult unreadable = resolve(6);
    EXPECT_EQ(unreadable.failure, PlaceFailure::UnreadablePointer);
    EXPECT_EQ(unreadable.level, 1u);
    EXPECT_EQ(unreadable.pointerAt, kBase + 0x2FD0);
}

TEST_F(PlaceResolverTest, A32BitTargetReadsFourByteIndexesAndRefusesAProductPast4GiB) {
    places({"game.exe+1C*[game.exe+10]", "1000*[game.exe+14]", "[game.exe+14]*FFF"}, 4);
    modules->load("game.exe", 0x400000, 0x100);
    memory.map(0x400010, {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00}); // 2, then 0x100000
    ASSERT_TRUE(resolver->refresh(memory));
    EXPECT_EQ(resolve(1).address, 0x400000u + 0x38);
    EXPECT_EQ(resolve(2).failure, PlaceFailure::OutOfRange) << "0x1000 * 0x100000 is 2^32";
    EXPECT_EQ(resolve(3).address, 0xFFF00000u) << "just below 4 GiB";
}

TEST_F(PlaceResolverTest, ModulesAndPatternsAreResolvedOnceForAllPlaces) {
    places({"game.exe+1", "GAME.exe+2", "aob(game.exe, 01 02)", "aob(Game.exe, 01 02)+4", "aob(game.exe, 01 ?\?)"});
    EXPECT_EQ(table->modules().size(), 1u);
    EXPECT_EQ(table->patterns().size(), 2u);
}

} // namespace
