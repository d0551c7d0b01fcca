#include "engine/EngineFixture.h"
#include "engine/EntryActions.h"

namespace {

using EntryActions = EngineFixture;
using Op = FakeProcessMemory::Op;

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
    EXPECT_TRUE(writes().empty());
}

TEST_F(EntryActions, SwapSavesTheTargetBytesPatchesAndRestores) {
    load({patch(GroupRole::Solo, 0x1000, {0x90, 0x90})});
    attach();
    memory->map(0x1000, {0x29, 0x05});

    applyRowAction(trainer, 0);
    EXPECT_EQ(memory->peek(0x1000, 2), (std::vector<uint8_t>{0x90, 0x90}));
    const auto* slot = reinterpret_cast<const uint8_t*>(trainer.backups[0].bytes->data());
    EXPECT_EQ(std::vector<uint8_t>(slot, slot + 2), (std::vector<uint8_t>{0x29, 0x05}));
    EXPECT_EQ(list.rows[0].cells[1], kActive);
    // The entry's own patch bytes are untouched by the save into the shared slot.
    EXPECT_EQ(static_cast<uint8_t>(entry(1).bytes->data()[0]), 0x90);

    applyRowAction(trainer, 0);
    EXPECT_EQ(memory->peek(0x1000, 2), (std::vector<uint8_t>{0x29, 0x05}));
    EXPECT_EQ(list.rows[0].cells[1], "");
}

TEST_F(EntryActions, SwapOnWithoutTargetThenOffWritesThePatchAgain) {
    load({patch(GroupRole::Solo, 0x1000, {0x90, 0x90})});
    applyRowAction(trainer, 0); // no target: nothing saved, still switched on
    EXPECT_EQ(entry(1).active, 1);
    attach();
    memory->map(0x1000, {0x29, 0x05});
    applyRowAction(trainer, 0);
    EXPECT_EQ(memory->peek(0x1000, 2), (std::vector<uint8_t>{0x90, 0x90}));
    EXPECT_EQ(entry(1).active, 0);
}

TEST_F(EntryActions, SwapWithoutASlotOfItsOwnDoesNothing) {
    ConfirmedAdress outOfRange = patch(GroupRole::Loose, 0x1000, {0x90});
    outOfRange.backupSlot = 99;
    load({
        patch(GroupRole::Solo, 0x2000, {0xCC}),    // row 0, slot 0
        patch(GroupRole::Loose, 0x1000, {0x90}),   // row 1: role 3, archive slot index 0 belongs to key 1
        patch(GroupRole::Solo, 0x3000, {0x90}),    // row 2, slot 1
        outOfRange,                                // row 3
    });
    attach();
    memory->map(0x1000, {1});
    for (const int row : {1, 3}) {
        applyRowAction(trainer, row);
        EXPECT_EQ(entry(static_cast<uint32_t>(row + 1)).active, 0) << row;
    }
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(static_cast<uint8_t>(trainer.backups[0].bytes->data()[0]), 0xCC);
}

TEST_F(EntryActions, SetValueEncodesTheValueBoxAndRewritesOnARejectedText) {
    load({record(EntryKind::SetValue, GroupRole::Solo, 0x1000, 7)});
    attach();
    memory->map(0x1000, {0, 0, 0, 0});
    valueBox.current = "1000";
    applyRowAction(trainer, 0);
    EXPECT_EQ(memory->peek(0x1000, 4), (std::vector<uint8_t>{0xE8, 0x03, 0, 0}));
    memory->map(0x1000, {0, 0, 0, 0});
    valueBox.current = "";
    applyRowAction(trainer, 0);
    EXPECT_EQ(memory->peek(0x1000, 4), (std::vector<uint8_t>{0xE8, 0x03, 0, 0}));
    EXPECT_EQ(entry(1).active, 0);
}

TEST_F(EntryActions, AHeadFlipsEachMemberFromItsOwnStateAndNeverWritesToggles) {
    ConfirmedAdress onMember = record(EntryKind::Toggle, GroupRole::Member, 0x1004, 0, 3);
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

TEST_F(EntryActions, AHeadActsOnMembersInMapOrderEachByItsOwnKind) {
    ConfirmedAdress wordMember = record(EntryKind::SetValue, GroupRole::Member, 0x1010, 0, 1);
    wordMember.valueType = static_cast<uint8_t>(ValueType::Word);
    load({record(EntryKind::SetValue, GroupRole::Head, 0x1000, 0, 1), record(EntryKind::SetValue, GroupRole::Member, 0x1004, 0, 1),
          wordMember});
    attach();
    memory->map(0x1000, std::vector<uint8_t>(32, 0));
    valueBox.current = "70000";
    applyRowAction(trainer, 0);
    const auto w = writes();
    ASSERT_EQ(w.size(), 3u);
    // The head first, then its members newest key first (the map's order).
    EXPECT_EQ(w[0].address, 0x1000u);
    EXPECT_EQ(w[1].address, 0x1010u);
    EXPECT_EQ(w[2].address, 0x1004u);
    EXPECT_EQ(w[1].size, 2u);
    EXPECT_EQ(memory->peek(0x1010, 2), (std::vector<uint8_t>{0x70, 0x11})); // 70000 & 0xFFFF
}

TEST_F(EntryActions, AnActionLeavesARowSelected) {
    load({record(EntryKind::Toggle, GroupRole::Solo, 0x1000), record(EntryKind::Toggle, GroupRole::Solo, 0x1004),
          record(EntryKind::Toggle, GroupRole::Solo, 0x1008)});
    applyRowAction(trainer, 1);
    EXPECT_EQ(list.selectCalls, (std::vector<int>{0}));
    list.rows[0].selected = false;
    list.rows[2].selected = true;
    applyRowAction(trainer, 1);
    EXPECT_EQ(list.selectCalls.back(), 2);
}

TEST_F(EntryActions, ActionsOnRowsThatDoNotExistDoNothing) {
    load({record(EntryKind::Toggle, GroupRole::Solo, 0x1000)});
    for (const int row : {-1, 1, 1000}) {
        applyRowAction(trainer, row);
    }
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_TRUE(list.setCalls.empty());
    EXPECT_EQ(trainer.entries.size(), 1u);
}

TEST_F(EntryActions, RefreshRowShowsNameIconStateAndHotkey) {
    ConfirmedAdress r = record(EntryKind::Toggle, GroupRole::Solo, 0x1000);
    r.name = codePage->utf8ToAnsi("Жизнь");
    load({r});
    trainer.entries.at(1).reachable = 1;
    trainer.rowHotkeys[0] = HotkeyBinding{2, {0x1D, 0x3B}};
    trainer.refreshRow(0);
    EXPECT_EQ(list.rows[0].cells[0], "Жизнь");
    EXPECT_EQ(list.rows[0].image, kGreen);
    EXPECT_EQ(list.rows[0].cells[1], "");
    EXPECT_EQ(list.rows[0].cells[2], "LCTRL F1 ");
    EXPECT_EQ(list.setCalls.size(), 3u);
}
