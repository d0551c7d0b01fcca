// An injection without sites (memory alone) switched by its row: a value row
// on its slot, and a hook whose code names that slot by a rel32 field.
#include "engine/EntryActions.h"
#include "engine/InjectionFixture.h"

namespace {

// Eight bytes of memory, its slot `other` holding 5 when placed.
Injection options() {
    Injection i;
    i.bits = 64;
    i.code = {0x05, 0, 0, 0, 0, 0, 0, 0};
    i.caveSize = 16;
    i.alignment = 8;
    i.slots = {{"other", 0, 8}};
    return i;
}

// The sample hook at game.exe+1000, whose `jmp [other]` reaches the slot by rel32.
Injection hook() {
    Injection i = sampleInjection();
    i.sites[0].addressText = "game.exe+1000";
    i.sites[0].address = std::get<AddressExpression>(parseAddressExpression(i.sites[0].addressText));
    return i;
}

class MemoryInjectionTest : public InjectionEntriesTest {
protected:
    // Row 0: the memory; row 1: the hook; row 2: a Dword on the slot.
    void loadMemoryTrainer() {
        load({record(EntryKind::Inert, GroupRole::Solo, 0), record(EntryKind::Inert, GroupRole::Solo, 0),
              record(EntryKind::SetValue, GroupRole::Solo, 0)});
        TrainerExtension extension;
        extension.entries[1].injection = options();
        extension.entries[2].injection = hook();
        extension.entries[3].addressText = "other";
        extension.entries[3].address = std::get<AddressExpression>(
            parseAddressExpression("other", [](std::string_view n) { return n == "other"; }));
        ASSERT_EQ(applyTrainerExtension(trainer, extension), std::nullopt);
    }
    [[nodiscard]] std::optional<uint64_t> slot() const { return trainer.target()->caves().symbol("other"); }
};

} // namespace

// On: one allocation holding its code, the slot published, the row on it
// writes there. Off: nothing written or freed, the row unreachable and
// writing nothing. On again: the same memory as it was left, nothing written.
TEST_F(MemoryInjectionTest, OnPublishesTheSlotOffLeavesTheMemoryAndHidesIt) {
    loadMemoryTrainer();
    startGame(memory, 1);
    valueBox.current = "9";
    (void)memory->takeCalls();
    applyRowAction(trainer, 2);
    EXPECT_TRUE(writes().empty()) << "no memory yet";

    applyRowAction(trainer, 0);
    ASSERT_EQ(entry(1).active, 1) << (status.said.empty() ? "" : status.said.back());
    ASSERT_TRUE(slot());
    const uint64_t at = *slot();
    EXPECT_EQ(memory->peek(at, 8), le(5, 8));
    EXPECT_EQ(allocations(memory), 1u);
    applyRowAction(trainer, 2);
    EXPECT_EQ(memory->peek(at, 4), le(9, 4));
    trainer.senseEntries();
    EXPECT_EQ(entry(3).reachable, 1);

    (void)memory->takeCalls();
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_FALSE(slot());
    EXPECT_TRUE(memory->released.empty());
    valueBox.current = "11";
    applyRowAction(trainer, 2);
    EXPECT_TRUE(writes().empty());
    trainer.senseEntries();
    EXPECT_EQ(entry(3).reachable, 0);
    EXPECT_EQ(memory->peek(at, 4), le(9, 4)) << "the memory stays as it was left";

    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 1);
    EXPECT_EQ(slot(), at);
    const auto calls = memory->takeCalls();
    EXPECT_FALSE(std::ranges::any_of(calls, [](const auto& c) { return c.op == Op::Allocate || c.op == Op::Write; }));
    EXPECT_EQ(memory->peek(at, 4), le(9, 4)) << "what the player set is kept";
}

// The hook cannot go in while the memory it names is off (its site stays
// untouched); with it on, its rel32 field leads to the slot, which was placed
// within reach of the hook's site although the system's first choice was not.
TEST_F(MemoryInjectionTest, AHookNamingTheSlotGoesInOnlyWithTheMemoryOnAndReachesIt) {
    loadMemoryTrainer();
    startGame(memory, 1);
    ASSERT_GT(kSite - memory->nextAnywhere, uint64_t{0x80000000}) << "anywhere would be out of reach";
    applyRowAction(trainer, 1);
    EXPECT_EQ(entry(2).active, 0);
    EXPECT_EQ(memory->peek(kSite, 6), kOriginal);
    ASSERT_FALSE(status.said.empty());
    EXPECT_NE(status.said.back().find("other"), std::string::npos) << status.said.back();

    applyRowAction(trainer, 0);
    const uint64_t at = *slot();
    EXPECT_LT(at > kSite ? at - kSite : kSite - at, uint64_t{0x80000000});
    applyRowAction(trainer, 1);
    ASSERT_EQ(entry(2).active, 1) << status.said.back();
    const uint64_t cave = caveOf(*memory);
    const auto code = memory->peek(cave, 40);
    EXPECT_EQ(cave + 35 + static_cast<uint64_t>(rel32At(code, 31)), at + 8) << "jmp [other+8]";

    applyRowAction(trainer, 0); // the hook's code still reads the memory: it stays
    EXPECT_EQ(entry(2).active, 1);
    EXPECT_TRUE(memory->released.empty());
    applyRowAction(trainer, 1);
    EXPECT_EQ(memory->peek(kSite, 6), kOriginal);
}

// Memory that a hook names rip-relatively waits for the hook's site: placed
// anywhere before the site is found, it could stay out of the hook's reach.
TEST_F(MemoryInjectionTest, MemoryTheHookReachesWaitsUntilTheHooksSiteIsFound) {
    loadMemoryTrainer();
    trainer.isNtFamily = 1; // a game whose module with the hook's site is not there (yet)
    attachTarget(trainer, memory, modules, {1, "C:\\game.exe", "game.exe"});
    (void)refreshPlaces(trainer, {}, RefreshWait::Wait);
    (void)memory->takeCalls();
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(allocations(memory), 0u);
    ASSERT_FALSE(status.said.empty());
    EXPECT_NE(status.said.back().find("не найдены"), std::string::npos) << status.said.back();
}
