// Injections, freeze entries and Swaps with original bytes, switched by the
// row actions and kept by the passes, against a fake game with one module.
#include "engine/EntryActions.h"
#include "engine/InjectionFixture.h"

// On: the cave holds the code with its fields filled in, the site jumps to
// it; off: the site holds exactly its original bytes and the cave stays; on
// again: the same cave.
TEST_F(InjectionEntriesTest, OnOffOnPlacesTheCaveOnceAndPutsTheSiteBack) {
    loadTrainer();
    startGame(memory, 1);
    (void)memory->takeCalls();
    applyRowAction(trainer, 0);
    ASSERT_EQ(entry(1).active, 1) << (status.said.empty() ? "" : status.said.back());
    const uint64_t cave = caveOf(*memory);
    const auto site = memory->peek(kSite, 6);
    EXPECT_EQ(site[0], 0xE9);
    EXPECT_EQ(site[5], 0x90);
    EXPECT_LT(cave > kSite ? cave - kSite : kSite - cave, uint64_t{0x80000000}) << "a rel32 reaches it";
    const auto code = memory->peek(cave, 40);
    EXPECT_EQ(std::vector<uint8_t>(code.begin(), code.begin() + 7), (std::vector<uint8_t>{0xC7, 0x47, 0x08, 0xE7, 0x03, 0, 0}));
    EXPECT_EQ(cave + 19 + static_cast<uint64_t>(rel32At(code, 15)), kSite + 6) << "jmp return";
    EXPECT_EQ(std::vector<uint8_t>(code.begin() + 21, code.begin() + 29), le(cave + 40, 8)) << "mov rax, hero";
    const auto calls = memory->takeCalls();
    EXPECT_EQ(std::ranges::count_if(calls, [](const auto& c) { return c.op == Op::Allocate; }), 1);
    // The site is the last write, one write of the whole patch, then the flush.
    const auto lastWrite = std::ranges::find_if(calls.rbegin(), calls.rend(), [](const auto& c) { return c.op == Op::Write; });
    EXPECT_EQ(lastWrite->address, kSite);
    EXPECT_EQ(lastWrite->size, 6u);
    EXPECT_EQ(calls.back().op == Op::Flush || (calls.end() - 2)->op == Op::Flush, true);

    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(memory->peek(kSite, 6), kOriginal);
    EXPECT_NE(memory->peek(cave, 1)[0], 0xEE) << "the cave stays allocated";

    (void)memory->takeCalls();
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 1);
    EXPECT_EQ(allocations(memory), 0u);
    EXPECT_EQ(caveOf(*memory), cave);
}

// The slot's row is red and writes nothing until the cave has filled the
// slot; then it writes into the object the slot points at.
TEST_F(InjectionEntriesTest, ARowOnASlotWritesOnlyOnceTheCaveHasFilledIt) {
    loadTrainer();
    startGame(memory, 1);
    valueBox.current = "500";
    applyRowAction(trainer, 1);
    EXPECT_TRUE(writes().empty()) << "no cave yet: the symbol has no address";

    applyRowAction(trainer, 0);
    const uint64_t slot = caveOf(*memory) + 40;
    (void)memory->takeCalls();
    applyRowAction(trainer, 1);
    EXPECT_TRUE(writes().empty()) << "the slot still holds 0";
    trainer.senseEntries();
    EXPECT_EQ(entry(2).reachable, 0);

    memory->map(slot, le(kHero, 8)); // the game ran the cave
    applyRowAction(trainer, 1);
    EXPECT_EQ(memory->peek(kHero + 8, 4), le(500, 4));
    trainer.senseEntries();
    EXPECT_EQ(entry(2).reachable, 1);
}

// A game restarted with the injection on gets it again from the passes, with
// a cave and a save of its own; off puts back the new process's bytes.
TEST_F(InjectionEntriesTest, AGameRestartedWithItOnGetsItAgainAndOffRestoresTheNewProcess) {
    loadTrainer();
    startGame(memory, 1);
    applyRowAction(trainer, 0);
    ASSERT_EQ(entry(1).active, 1);
    const auto firstSite = memory->peek(kSite, 6);

    trainer.clearTarget();
    auto second = std::make_shared<FakeProcessMemory>();
    second->setRegion({0x13FFF0000, 0x10000, 0x13FFF0000, MemoryRegion::kReserve, 0, MemoryRegion::kPrivate});
    startGame(second, 2);
    (void)second->takeCalls();
    trainer.enforceActiveEntries();
    EXPECT_EQ(allocations(second), 1u);
    EXPECT_EQ(second->peek(kSite, 1)[0], 0xE9);
    EXPECT_NE(caveOf(*second), 0x13FFF0000u) << "a reserved region is not free";

    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(second->peek(kSite, 6), kOriginal);
    EXPECT_EQ(memory->peek(kSite, 6), firstSite) << "the first process is never touched again";
}

// What the site holds decides: its original bytes go on, this injection's
// own jump leading to its own code (a trainer that ran before left it in) is
// taken as on and put back at off, and another version's code is refused with
// a reason and nothing written.
TEST_F(InjectionEntriesTest, TheSiteIsCheckedBeforeAnythingIsWritten) {
    loadTrainer();
    startGame(memory, 1);
    constexpr uint64_t kLeftCave = 0x13FFE0000;
    memory->map(kSite, jumpTo(kLeftCave));
    memory->map(kLeftCave, std::vector<uint8_t>(64, 0));
    memory->map(kLeftCave, ourCode(kLeftCave));
    memory->map(kLeftCave + 40, le(kHero, 8)); // the hero it captured
    (void)memory->takeCalls();
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 1);
    EXPECT_EQ(allocations(memory), 0u) << "nothing allocated or written";
    valueBox.current = "77";
    applyRowAction(trainer, 1);
    EXPECT_EQ(memory->peek(kHero + 8, 4), le(77, 4)) << "its slot is the symbol";
    applyRowAction(trainer, 0);
    EXPECT_EQ(memory->peek(kSite, 6), kOriginal);

    const std::vector<uint8_t> otherVersion = {0x29, 0x47, 0x10, 0x8B, 0x47, 0x0C};
    memory->map(kSite, otherVersion);
    (void)memory->takeCalls();
    status.said.clear();
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(entry(1).reachable, 0);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(memory->peek(kSite, 6), otherVersion);
    ASSERT_EQ(status.said.size(), 1u);
    EXPECT_NE(status.said[0].find("другая версия игры"), std::string::npos) << status.said[0];
    trainer.senseEntries();
    EXPECT_EQ(entry(1).reachable, 0);
}

// A freeze entry keeps the value the game held when it was switched on.
TEST_F(InjectionEntriesTest, AFreezeEntryKeepsTheValueItFound) {
    loadTrainer();
    startGame(memory, 1);
    applyRowAction(trainer, 2);
    EXPECT_EQ(entry(3).active, 1);
    memory->mapU32(kValue, 7); // the game changes it
    trainer.enforceActiveEntries();
    EXPECT_EQ(memory->peek(kValue, 4), le(1234, 4));

    trainer.clearTarget();
    applyRowAction(trainer, 2); // off
    applyRowAction(trainer, 2); // on with no game: nothing to read, it stays off
    EXPECT_EQ(entry(3).active, 0);
}

// A Swap with original bytes patches only over them, or finds its own patch
// left in; other bytes are another version of the game.
TEST_F(InjectionEntriesTest, ASwapWithOriginalBytesChecksItsPlace) {
    loadTrainer();
    startGame(memory, 1);
    applyRowAction(trainer, 3);
    EXPECT_EQ(entry(4).active, 1);
    EXPECT_EQ(memory->peek(kSite, 3), (std::vector<uint8_t>{0x90, 0x90, 0x90}));
    applyRowAction(trainer, 3);
    EXPECT_EQ(memory->peek(kSite, 6), kOriginal);

    trainer.clearTarget();
    startGame(memory, 2); // a new trainer session finds its patch left in
    memory->map(kSite, {0x90, 0x90, 0x90});
    applyRowAction(trainer, 3);
    EXPECT_EQ(entry(4).active, 1);
    applyRowAction(trainer, 3);
    EXPECT_EQ(memory->peek(kSite, 6), kOriginal) << "the author's bytes put back";

    memory->map(kSite, {0x29, 0x47, 0x10});
    (void)memory->takeCalls();
    status.said.clear();
    applyRowAction(trainer, 3);
    EXPECT_EQ(entry(4).active, 0);
    EXPECT_TRUE(writes().empty());
    ASSERT_EQ(status.said.size(), 1u);
    EXPECT_NE(status.said[0].find("другая версия игры"), std::string::npos);
}
