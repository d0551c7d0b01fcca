/*
 * Runs the trainer's two passes by hand, senseEntries() and enforceActiveEntries(), and checks the
 * icons and state texts they put in the row list and the writes they make to the target. Tests
 * load records first, then attach a target and map fake memory where they need them, since a row
 * with nothing readable behind it turns red. Rows count from 0 but entries from 1, so entry(1)
 * belongs to rows[0]. The last test slips a wrapper between trainer and memory to raise a stop in
 * mid-pass.
 */
#include "engine/EngineFixture.h"
#include "engine/EntryActions.h"
#include "process/ProcessMemory.h"
#include "process/TrainerTarget.h"

#include <algorithm>
#include <memory>
#include <stop_token>

namespace {
using PeriodicPasses = EngineFixture;
} // namespace

TEST_F(PeriodicPasses, WithoutATargetEveryRowTurnsRedAndActiveRowsKeepTheirState) {
    ConfirmedAdress on = record(EntryKind::Toggle, GroupRole::Solo, 0x1000);
    on.active = 1;
    load({on, record(EntryKind::SetValue, GroupRole::Solo, 0x1004)});
    // Entry 2 is row 1. Starting it as reachable makes the test cover a row that must go from
    // reachable to unreachable, not just one that was never sensed.
    trainer.entries.at(2).reachable = 1;
    trainer.senseEntries();
    trainer.enforceActiveEntries();
    EXPECT_EQ(list.rows[0].image, kRed);
    EXPECT_EQ(list.rows[1].image, kRed);
    EXPECT_EQ(entry(1).active, 1);
    EXPECT_EQ(list.rows[0].cells[1], "Активно");
}

TEST_F(PeriodicPasses, ReadableRowsTurnGreenAndInactiveOnesAreNeverWritten) {
    load({record(EntryKind::Toggle, GroupRole::Solo, 0x1000), record(EntryKind::SetValue, GroupRole::Solo, 0x1004)});
    attach();
    memory->map(0x1000, std::vector<uint8_t>(8, 0));
    trainer.senseEntries();
    trainer.enforceActiveEntries();
    EXPECT_EQ(list.rows[0].image, kGreen);
    EXPECT_EQ(list.rows[1].image, kGreen);
    EXPECT_TRUE(writes().empty());
}

TEST_F(PeriodicPasses, AReadableButUnwritableActiveRowAlternatesItsIcon) {
    ConfirmedAdress on = record(EntryKind::Toggle, GroupRole::Solo, 0x1000, 99);
    on.active = 1;
    load({on});
    attach();
    memory->map(0x1000, {0, 0, 0, 0});
    // Reads still succeed, so sensing sets green and enforcement, whose write fails, sets red. The
    // second cycle shows that neither result sticks.
    memory->refuseWritesAt.insert(0x1000);
    for (int cycle = 0; cycle < 2; ++cycle) {
        trainer.senseEntries();
        EXPECT_EQ(list.rows[0].image, kGreen);
        trainer.enforceActiveEntries();
        EXPECT_EQ(list.rows[0].image, kRed);
    }
}

TEST_F(PeriodicPasses, IndirectRowsAreGreenOnlyWhenPointerAndPlaceAreReadable) {
    ConfirmedAdress viaPointer = record(EntryKind::Toggle, GroupRole::Solo, 0x2000);
    viaPointer.flags |= kIndirectFlag;
    load({viaPointer});
    attach();
    // The pointer at 0x2000 can be read, but nothing is mapped at 0x5000 yet, so a readable
    // pointer alone must leave the row red.
    memory->mapU32(0x2000, 0x5000);
    trainer.senseEntries();
    EXPECT_EQ(list.rows[0].image, kRed);
    memory->map(0x5000, {1, 2, 3, 4});
    trainer.senseEntries();
    EXPECT_EQ(list.rows[0].image, kGreen);
}

TEST_F(PeriodicPasses, ActiveEntriesOfEveryKindAreWrittenButMembersNever) {
    ConfirmedAdress setValue = record(EntryKind::SetValue, GroupRole::Solo, 0x1000, 3);
    setValue.active = 1;
    load({setValue, record(EntryKind::Toggle, GroupRole::Head, 0x1004, 0, 1),
          record(EntryKind::Toggle, GroupRole::Member, 0x1008, 0, 1), patch(GroupRole::Solo, 0x100C, {0x90})});
    attach();
    memory->map(0x1000, std::vector<uint8_t>(16, 0));
    applyRowAction(trainer, 1); // head and member on
    applyRowAction(trainer, 2); // the patch on
    (void)writes();
    trainer.enforceActiveEntries();
    std::vector<uint64_t> written;
    for (const auto& w : writes()) {
        written.push_back(w.address);
    }
    // The member at 0x1008 was switched on with its head, yet it is missing here. The others
    // appear in row order.
    EXPECT_EQ(written, (std::vector<uint64_t>{0x1000, 0x1004, 0x100C}));

    applyRowAction(trainer, 2); // the patch off: its saved byte goes back, then no more writes
    (void)writes();
    trainer.enforceActiveEntries();
    // These are the writes to 0x1000 and 0x1004. The write that restored the patched byte was
    // already taken by the discarded writes() call.
    EXPECT_EQ(writes().size(), 2u);
    // The area was mapped as zeros, so 0 is the saved byte; a patch still being enforced would
    // show 0x90.
    EXPECT_EQ(memory->peek(0x100C, 1), (std::vector<uint8_t>{0}));
}

TEST_F(PeriodicPasses, AnUnchangedResultMakesNoListRequest) {
    load({record(EntryKind::Toggle, GroupRole::Solo, 0x1000), record(EntryKind::Toggle, GroupRole::Solo, 0x1004)});
    attach();
    memory->map(0x1000, std::vector<uint8_t>(8, 0));
    trainer.senseEntries();
    const size_t afterFirst = list.setCalls.size();
    // Without this check the comparison below would also hold if sensing never updated the list at
    // all.
    EXPECT_GT(afterFirst, 0u);
    trainer.senseEntries();
    EXPECT_EQ(list.setCalls.size(), afterFirst);
}

// The row's icon and its state text both come from the entry; only `reachable`
// changes. (That a concurrent action is never undone: EngineThreadedTest.)
TEST_F(PeriodicPasses, SetRowReachableShowsTheRowsIconAndStateFromItsEntry) {
    load({record(EntryKind::Toggle, GroupRole::Solo, 0x1000), record(EntryKind::Toggle, GroupRole::Solo, 0x1004)});
    applyRowAction(trainer, 1); // row 1 on
    list.setCalls.clear();
    using Call = FakeRowList::SetCall;

    trainer.setRowReachable(1, 1);
    // Each call gives row, column, text and icon. The state text in column 1 is sent without an
    // icon.
    EXPECT_EQ(list.setCalls, (std::vector<Call>{{1, 0, "Entry", kGreen}, {1, 1, "Активно", std::nullopt}}));
    list.setCalls.clear();
    trainer.setRowReachable(0, 1);
    EXPECT_EQ(list.setCalls, (std::vector<Call>{{0, 0, "Entry", kGreen}, {0, 1, "", std::nullopt}}));
    list.setCalls.clear();
    trainer.setRowReachable(1, 0);
    EXPECT_EQ(list.setCalls, (std::vector<Call>{{1, 0, "Entry", kRed}, {1, 1, "Активно", std::nullopt}}));

    EXPECT_EQ(entry(1).reachable, 1);
    EXPECT_EQ(entry(2).reachable, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(entry(2).active, 1);
}

namespace {

// The target's memory, which asks the pass to stop once it has moved `stopAfter` values.
class StoppingMemory final : public ProcessMemory {
public:
    // Copies of a stop_source share one stop state, so a request made through stop_ reaches the
    // tokens the test takes from its own source.
    StoppingMemory(std::shared_ptr<FakeProcessMemory> memory, std::stop_source stop, int stopAfter)
        : memory_(std::move(memory)), stop_(std::move(stop)), left_(stopAfter) {}
    // Forwarded without counting, like query(), so only reads and writes use up left_.
    bool protect(uint64_t address, uint32_t newProtection, uint32_t& previous) override {
        return memory_->protect(address, newProtection, previous);
    }
    bool read(uint64_t address, std::span<std::byte> out, size_t& moved) override {
        return counted(memory_->read(address, out, moved));
    }
    bool write(uint64_t address, std::span<const std::byte> in, size_t& moved) override {
        return counted(memory_->write(address, in, moved));
    }
    bool query(uint64_t address, MemoryRegion& region) override { return memory_->query(address, region); }

private:
    // Runs after the transfer, so the one that reaches zero is still completed: with stopAfter 2,
    // left_ goes 2, 1, 0 and the stop comes after the second. Failed transfers count too, and
    // later ones go below zero without asking again.
    bool counted(bool result) {
        if (--left_ == 0) {
            stop_.request_stop();
        }
        return result;
    }
    std::shared_ptr<FakeProcessMemory> memory_;
    std::stop_source stop_;
    int left_;
};

} // namespace

// A pass of thousands of rows takes seconds under Wine: closing the program
// must not wait for it. A stop ends either pass before its next row.
TEST_F(PeriodicPasses, AStopEndsAPassBeforeItsNextRow) {
    std::vector<ConfirmedAdress> records;
    for (uint32_t i = 0; i < 4; ++i) {
        records.push_back(record(EntryKind::Toggle, GroupRole::Solo, 0x1000 + 4 * i, 7));
        records.back().active = 1;
    }
    load(records);
    memory->map(0x1000, std::vector<uint8_t>(16, 0));
    const auto transfers = [&](FakeProcessMemory::Op op) {
        // Taking the calls empties the log, so each count covers only what happened since the
        // previous one.
        const auto calls = memory->takeCalls();
        return std::count_if(calls.begin(), calls.end(), [op](const auto& c) { return c.op == op; });
    };

    std::stop_source enforceStop;
    attachTarget(trainer, std::make_shared<StoppingMemory>(memory, enforceStop, 2), nullptr, {1, "C:\\game.exe", "game.exe"});
    trainer.enforceActiveEntries(enforceStop.get_token());
    EXPECT_EQ(transfers(FakeProcessMemory::Op::Write), 2);
    // The eight bytes span rows 1 and 2: row 1 received its 7 before the stop, row 2 at 0x1008 is
    // still zero.
    EXPECT_EQ(memory->peek(0x1004, 8), (std::vector<uint8_t>{7, 0, 0, 0, 0, 0, 0, 0}));

    std::stop_source senseStop;
    // A stop request can't be withdrawn, so the sensing half needs a new source and a new wrapper.
    attachTarget(trainer, std::make_shared<StoppingMemory>(memory, senseStop, 3), nullptr, {1, "C:\\game.exe", "game.exe"});
    trainer.senseEntries(senseStop.get_token());
    EXPECT_EQ(transfers(FakeProcessMemory::Op::Read), 3);
    // Row 2's own read raised the stop, and its result must still be shown.
    EXPECT_EQ(list.rows[2].image, kGreen);
    EXPECT_EQ(list.rows[3].image, kRed); // never read

    // Asked to stop before it starts, a pass moves nothing.
    trainer.enforceActiveEntries(enforceStop.get_token());
    trainer.senseEntries(senseStop.get_token());
    EXPECT_EQ(memory->takeCalls().size(), 0u);
}
