#include "engine/EngineFixture.h"
#include "engine/EntryActions.h"
#include "fakes/FakeStatusLine.h"

namespace {

using EntryActions = EngineFixture;
using Op = FakeProcessMemory::Op;

// State cell of a row that is on; a row that is off has an empty cell.
const std::string kActive = "Активно";

} // namespace

TEST_F(EntryActions, ToggleFlipsItsStateAndWritesNothing) {
    load({record(EntryKind::Toggle, GroupRole::Solo, 0x1000, 5)});
    attach();
    memory->map(0x1000, {0, 0, 0, 0});
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 1);
    EXPECT_EQ(list.rows[0].cells[1], kActive);
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(list.rows[0].cells[1], "");
    // Writing the 5 is the work of enforceActiveEntries, so the action alone must leave the mapped
    // bytes as they are.
    EXPECT_TRUE(writes().empty());
}

TEST_F(EntryActions, SwapSavesTheTargetBytesPatchesAndRestores) {
    load({patch(GroupRole::Solo, 0x1000, {0x90, 0x90})});
    attach();
    memory->map(0x1000, {0x29, 0x05});

    applyRowAction(trainer, 0);
    EXPECT_EQ(memory->peek(0x1000, 2), (std::vector<uint8_t>{0x90, 0x90}));
    // One saved run, holding what the game had before the patch. The second action writes this
    // back.
    EXPECT_EQ(savedBytes(1), (std::vector<std::vector<uint8_t>>{{0x29, 0x05}}));
    EXPECT_EQ(list.rows[0].cells[1], kActive);
    // The entry's own patch bytes are untouched by the save.
    EXPECT_EQ(static_cast<uint8_t>(entry(1).bytes->data()[0]), 0x90);

    applyRowAction(trainer, 0);
    EXPECT_EQ(memory->peek(0x1000, 2), (std::vector<uint8_t>{0x29, 0x05}));
    EXPECT_EQ(list.rows[0].cells[1], "");
}

// Code: the page is opened once around the look, the save and the patch
// (with the game's threads held, HeldThreadsTest), and the processor is told.
TEST_F(EntryActions, SwapOnAnExecuteReadPageOpensThePageOnceForTheSaveAndThePatch) {
    load({patch(GroupRole::Solo, 0x1000, {0x90, 0x90})});
    attach();
    memory->map(0x1000, {0x29, 0x05});
    memory->setProtection(0x1000, 0x20); // code: execute-read
    memory->enforceProtection = true;
    using Call = FakeProcessMemory::Call;
    const Call open{Op::Protect, 0x1000, 0, 0x40};
    const Call close{Op::Protect, 0x1000, 0, 0x20};

    applyRowAction(trainer, 0); // on: the save and the patch
    applyRowAction(trainer, 0); // off: the look at the place, again once held, and the game's bytes back
    applyRowAction(trainer, 0); // on again
    const Call read{Op::Read, 0x1000, 2, 0};
    const Call write{Op::Write, 0x1000, 2, 0};
    const Call flush{Op::Flush, 0x1000, 2, 0};
    EXPECT_EQ(memory->takeCalls(), (std::vector<Call>{open, read, write, flush, close, open, read, read, write, flush,
                                                      close, open, read, write, flush, close}));
    EXPECT_EQ(memory->peek(0x1000, 2), (std::vector<uint8_t>{0x90, 0x90}));
    EXPECT_EQ(savedBytes(1), (std::vector<std::vector<uint8_t>>{{0x29, 0x05}}));
    EXPECT_EQ(memory->protectionAt(0x1000), 0x20u);
    EXPECT_EQ(list.rows[0].cells[1], kActive);
}

namespace {

// One way for the two-byte save to fail: no process at all, nothing readable at the address, or
// only the first byte readable.
struct FailedSave {
    const char* what;
    // When false, nothing is attached before the first action and mapped is not used.
    bool target;
    std::vector<uint8_t> mapped; // the game's bytes at 0x1000 while the save fails
    // GoogleTest finds this through argument-dependent lookup and prints the case's name in a
    // failure message.
    friend void PrintTo(const FailedSave& save, std::ostream* out) { *out << save.what; }
};

// TEST_P needs a fixture with a parameter interface, which the plain alias of EngineFixture does
// not have.
class SwapSaveFails : public EngineFixture, public ::testing::WithParamInterface<FailedSave> {};

} // namespace

// When the game's bytes cannot be saved, switching on writes nothing and the
// entry stays off with a red cross; the slot keeps what it held. Once the
// bytes can be read, on and off put the game's own bytes back.
TEST_P(SwapSaveFails, WritesNothingAndTheEntryStaysOff) {
    load({patch(GroupRole::Solo, 0x1000, {0x90, 0x90})});
    // Starts the entry as reachable, so the red icon below has to come from the failed action.
    trainer.entries.at(1).reachable = 1;
    if (GetParam().target) {
        attach();
        memory->map(0x1000, GetParam().mapped);
    }
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(savedBytes(1).empty());
    EXPECT_EQ(list.rows[0].cells[1], "");
    EXPECT_EQ(list.rows[0].image, kRed);

    // The same entry goes on without a new load, so anything left behind by the failed attempt
    // would show in the steps below.
    attach();
    memory->map(0x1000, {0x29, 0x05});
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 1);
    EXPECT_EQ(memory->peek(0x1000, 2), (std::vector<uint8_t>{0x90, 0x90}));
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    // A short save of 0x29 alone, kept from the first attempt, could not give back both bytes.
    EXPECT_EQ(memory->peek(0x1000, 2), (std::vector<uint8_t>{0x29, 0x05}));
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(EntryActions, SwapSaveFails,
                         ::testing::Values(FailedSave{"NoTarget", false, {0x29, 0x05}},
                                           FailedSave{"UnreadablePage", true, {}},
                                           // the second byte lies on an unmapped page
                                           FailedSave{"ShortRead", true, {0x29}}),
                         [](const ::testing::TestParamInfo<FailedSave>& param) { return std::string(param.param.what); });

TEST_F(EntryActions, SwapWithoutASlotOfItsOwnDoesNothing) {
    ConfirmedAdress outOfRange = patch(GroupRole::Loose, 0x1000, {0x90});
    // Past the end of the slots, whereas row 1 has an index in range whose slot belongs to another
    // entry.
    outOfRange.backupSlot = 99;
    load({
        patch(GroupRole::Solo, 0x2000, {0xCC}),    // row 0, slot 0
        patch(GroupRole::Loose, 0x1000, {0x90}),   // row 1: role 3, archive slot index 0 belongs to key 1
        patch(GroupRole::Solo, 0x3000, {0x90}),    // row 2, slot 1
        outOfRange,                                // row 3
    });
    attach();
    // The byte at row 1's address can be read, so an unreadable target is not what stops that row.
    memory->map(0x1000, {1});
    for (const int row : {1, 3}) {
        applyRowAction(trainer, row);
        EXPECT_EQ(entry(static_cast<uint32_t>(row + 1)).active, 0) << row;
    }
    EXPECT_TRUE(writes().empty());
    // Slot 0 starts with row 0's patch byte. A save made for row 1 would have replaced it with the
    // game's byte, 1.
    EXPECT_EQ(static_cast<uint8_t>(trainer.backups[0].bytes->data()[0]), 0xCC);
}

TEST_F(EntryActions, SetValueEncodesTheValueBoxAndRewritesOnARejectedText) {
    load({record(EntryKind::SetValue, GroupRole::Solo, 0x1000, 7)});
    attach();
    memory->map(0x1000, {0, 0, 0, 0});
    valueBox.current = "1000";
    applyRowAction(trainer, 0);
    // 1000 is 0x03E8, stored low byte first in four bytes.
    EXPECT_EQ(memory->peek(0x1000, 4), (std::vector<uint8_t>{0xE8, 0x03, 0, 0}));
    // Zeroed again so that the second write can be told from the first.
    memory->map(0x1000, {0, 0, 0, 0});
    valueBox.current = "";
    applyRowAction(trainer, 0);
    // An empty text gives no number, so the value kept from the first action is written again:
    // 1000, not the 7 the entry was loaded with.
    EXPECT_EQ(memory->peek(0x1000, 4), (std::vector<uint8_t>{0xE8, 0x03, 0, 0}));
    EXPECT_EQ(entry(1).active, 0);
}

TEST_F(EntryActions, AHeadFlipsEachMemberFromItsOwnStateAndNeverWritesToggles) {
    ConfirmedAdress onMember = record(EntryKind::Toggle, GroupRole::Member, 0x1004, 0, 3);
    // This member starts on while the head starts off. If the head passed on its own new state,
    // the member would stay on instead of going off.
    onMember.active = 1;
    load({record(EntryKind::Toggle, GroupRole::Head, 0x1000, 0, 3), onMember,
          record(EntryKind::Toggle, GroupRole::Member, 0x1008, 0, 3),
          record(EntryKind::Toggle, GroupRole::Member, 0x100C, 0, 4)}); // another group
    attach();
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 1);
    EXPECT_EQ(entry(2).active, 0);
    EXPECT_EQ(entry(3).active, 1);
    EXPECT_EQ(entry(4).active, 0);
    EXPECT_TRUE(writes().empty());
}

// A swap group of an older archive keeps its behaviour: each member flips
// from its own state, whatever happens to the others.
TEST_F(EntryActions, ASwapGroupFlipsEachMemberByItself) {
    load({patch(GroupRole::Head, 0x1000, {0x90, 0x90}, 2), patch(GroupRole::Member, 0x1010, {0xEB}, 2)});
    attach();
    memory->map(0x1000, {0x29, 0x05});
    memory->map(0x1010, {0x7E});
    memory->refuseWritesAt = {0x1010};
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 1);
    EXPECT_EQ(entry(2).active, 0) << "the member whose patch did not go in";
    EXPECT_EQ(memory->peek(0x1000, 2), (std::vector<uint8_t>{0x90, 0x90}));
    memory->refuseWritesAt.clear();
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(entry(2).active, 1);
    EXPECT_EQ(memory->peek(0x1000, 2), (std::vector<uint8_t>{0x29, 0x05}));
    EXPECT_EQ(memory->peek(0x1010, 1), (std::vector<uint8_t>{0xEB}));
}

// A Swap without its original bytes that finds its patch in already (a
// trainer that ran before left it) cannot know what the game held there: off
// says so, and the row stays on, as the patch does.
TEST_F(EntryActions, ASwapFoundInWithoutKnownBytesIsNotClaimedToBeOff) {
    load({patch(GroupRole::Solo, 0x1000, {0x90, 0x90})});
    FakeStatusLine status;
    trainer.statusLine = &status;
    attach();
    memory->map(0x1000, {0x90, 0x90});
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 1);
    trainer.senseEntries();
    EXPECT_EQ(entry(1).reachable, 1);

    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 1);
    EXPECT_EQ(list.rows[0].cells[1], kActive);
    EXPECT_EQ(entry(1).reachable, 0);
    EXPECT_EQ(status.said, std::vector<std::string>{"не выключено: байты игры не известны"});
    EXPECT_EQ(memory->peek(0x1000, 2), (std::vector<uint8_t>{0x90, 0x90}));

    // In a new process its own bytes are seen, and it goes in and out as ever.
    trainer.clearTarget();
    memory->map(0x1000, {0x29, 0x05});
    attach();
    trainer.enforceActiveEntries();
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(memory->peek(0x1000, 2), (std::vector<uint8_t>{0x29, 0x05}));
}

TEST_F(EntryActions, AHeadActsOnMembersInMapOrderEachByItsOwnKind) {
    ConfirmedAdress wordMember = record(EntryKind::SetValue, GroupRole::Member, 0x1010, 0, 1);
    wordMember.valueType = static_cast<uint8_t>(ValueType::Word);
    load({record(EntryKind::SetValue, GroupRole::Head, 0x1000, 0, 1), record(EntryKind::SetValue, GroupRole::Member, 0x1004, 0, 1),
          wordMember});
    attach();
    // 32 bytes from 0x1000 reach 0x101F and so cover the head and both members.
    memory->map(0x1000, std::vector<uint8_t>(32, 0));
    valueBox.current = "70000";
    applyRowAction(trainer, 0);
    const auto w = writes();
    // Stops the test here on a wrong count, since the lines below index into the writes.
    ASSERT_EQ(w.size(), 3u);
    // The head first, then its members newest key first (the map's order).
    EXPECT_EQ(w[0].address, 0x1000u);
    EXPECT_EQ(w[1].address, 0x1010u);
    EXPECT_EQ(w[2].address, 0x1004u);
    EXPECT_EQ(w[1].size, 2u);
    // 70000 is 0x11170; a Word keeps the low 16 bits, 0x1170, stored as 70 11.
    EXPECT_EQ(memory->peek(0x1010, 2), (std::vector<uint8_t>{0x70, 0x11})); // 70000 & 0xFFFF
}

TEST_F(EntryActions, AnActionLeavesARowSelected) {
    load({record(EntryKind::Toggle, GroupRole::Solo, 0x1000), record(EntryKind::Toggle, GroupRole::Solo, 0x1004),
          record(EntryKind::Toggle, GroupRole::Solo, 0x1008)});
    applyRowAction(trainer, 1);
    // The action was on row 1, yet row 0 is selected: with no selection to keep, the choice falls
    // on the first row.
    EXPECT_EQ(list.selectCalls, (std::vector<int>{0}));
    list.rows[0].selected = false;
    list.rows[2].selected = true;
    applyRowAction(trainer, 1);
    // Now there is a selection, and it is kept although the action was again on row 1.
    EXPECT_EQ(list.selectCalls.back(), 2);
}

// A hotkey fires on the hotkey thread while the user selects another row: the
// selection is decided when the list's thread gets to it, so the user's row stays.
TEST_F(EntryActions, ARowSelectedWhileAHotkeyActsStaysSelected) {
    load({record(EntryKind::Toggle, GroupRole::Solo, 0x1000), record(EntryKind::Toggle, GroupRole::Solo, 0x1004),
          record(EntryKind::Toggle, GroupRole::Solo, 0x1008)});
    list.select(0);
    // Drops the call made by the setup, so that only the action's own selection is counted.
    list.selectCalls.clear();
    // Work for the list now waits until runOwnerWork, which leaves room for the user's click in
    // between.
    list.offOwnerThread = true;
    applyRowAction(trainer, 1); // the hotkey thread
    list.rows[0].selected = false; // meanwhile the user clicks row 2
    list.rows[2].selected = true;
    list.runOwnerWork();
    // Row 0 here would mean that the selection was read when the hotkey fired and not when the
    // list's work ran.
    EXPECT_EQ(list.selectCalls, (std::vector<int>{2}));
    EXPECT_EQ(list.nextSelected(-1), 2);
    EXPECT_EQ(entry(2).active, 1);
}

TEST_F(EntryActions, ActionsOnRowsThatDoNotExistDoNothing) {
    load({record(EntryKind::Toggle, GroupRole::Solo, 0x1000)});
    // One below the first row, one past the last, and one far outside.
    for (const int row : {-1, 1, 1000}) {
        applyRowAction(trainer, row);
    }
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_TRUE(list.setCalls.empty());
    // A lookup that inserts missing keys would make the map grow.
    EXPECT_EQ(trainer.entries.size(), 1u);
}

TEST_F(EntryActions, RefreshRowShowsNameIconStateAndHotkey) {
    ConfirmedAdress r = record(EntryKind::Toggle, GroupRole::Solo, 0x1000);
    // Names are kept in the ANSI code page, while the list's cells are compared as UTF-8.
    r.name = codePage->utf8ToAnsi("Жизнь");
    load({r});
    // No target is attached, so the green icon comes from this flag alone.
    trainer.entries.at(1).reachable = 1;
    // Two keys are in use: left Ctrl, then F1.
    trainer.rowHotkeys[0] = HotkeyBinding{2, {0x1D, 0x3B}};
    trainer.refreshRow(0);
    EXPECT_EQ(list.rows[0].cells[0], "Жизнь");
    EXPECT_EQ(list.rows[0].image, kGreen);
    EXPECT_EQ(list.rows[0].cells[1], "");
    // A space follows each key name, the last one included.
    EXPECT_EQ(list.rows[0].cells[2], "LCTRL F1 ");
    EXPECT_EQ(list.setCalls.size(), 3u);
}
