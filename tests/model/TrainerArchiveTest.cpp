#include "fakes/ArchiveBuilder.h"
#include "fakes/FakeWindows.h"
#include "model/ArchiveReader.h"
#include "model/CodePage.h"
#include "model/Trainer.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kDamaged = "Внутренняя структура трейнера повреждена!";

class TrainerArchiveTest : public ::testing::Test {
protected:
    TrainerArchiveTest() {
        trainer.list = &list;
        trainer.ownerWindow = &boxes;
    }

    bool load(const std::vector<std::byte>& bytes) {
        MemorySource source(bytes);
        ArchiveReader reader(source, *codePage);
        return trainer.loadArchive(reader);
    }

    std::unique_ptr<CodePage> codePage = codePageFor(1251);
    FakeRowList list;
    FakeMessageBoxes boxes;
    Trainer trainer;
};

} // namespace

TEST_F(TrainerArchiveTest, ReadsTheInfoStringsInArchiveOrder) {
    ArchiveBuilder a;
    a.info = {"Title", "Comment", "game.exe", "1.0", "2026", "a@b", "Here", "Me", "XP"};
    ASSERT_TRUE(load(a.build()));
    EXPECT_EQ(trainer.info.trainerTitle, "Title");
    EXPECT_EQ(trainer.info.targetProgram, "game.exe");
    EXPECT_EQ(trainer.info.authorSystem, "XP");
    EXPECT_EQ(trainer.info.authorName, "Me");
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(TrainerArchiveTest, ASignatureDifferingInCaseIsRejectedAsDamaged) {
    ArchiveBuilder a;
    a.signature = "kestrelVantageTrainer";
    a.info.trainerTitle = "T";
    EXPECT_FALSE(load(a.build()));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, kDamaged);
    EXPECT_EQ(boxes.boxes[0].caption, "Ошибка");
    EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Error);
    EXPECT_TRUE(trainer.info.trainerTitle.empty());
}

TEST_F(TrainerArchiveTest, Version2IsRejectedWithTheVersionMessage) {
    ArchiveBuilder a;
    a.version = 2;
    a.info.trainerTitle = "T";
    EXPECT_FALSE(load(a.build()));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "База трейнера не подходит для этой структуры по версии");
    EXPECT_TRUE(trainer.info.trainerTitle.empty());
}

TEST_F(TrainerArchiveTest, ZeroOrNegativeCountLoadsNothingAndSucceeds) {
    for (int32_t count : {0, -5}) {
        Trainer fresh;
        FakeRowList rows;
        fresh.list = &rows;
        ArchiveBuilder a;
        a.countOverride = count;
        const auto bytes = a.build();
        MemorySource source(bytes);
        ArchiveReader reader(source, *codePage);
        EXPECT_TRUE(fresh.loadArchive(reader));
        EXPECT_EQ(fresh.entryCount, 0);
        EXPECT_TRUE(fresh.entries.empty());
        EXPECT_TRUE(fresh.backups.empty());
        EXPECT_TRUE(rows.rows.empty());
    }
}

TEST_F(TrainerArchiveTest, BackupSlotsFollowTheSwapGroupRule) {
    ArchiveBuilder a;
    a.records = {
        makeRecord(EntryKind::Swap, GroupRole::Solo),       // key 1: slot 0, row 0
        makeRecord(EntryKind::Swap, GroupRole::Head, 4),    // key 2: slot 1, row 1, opens the group
        makeRecord(EntryKind::Toggle, GroupRole::Member, 4),// key 3: slot 2
        makeRecord(EntryKind::SetValue, GroupRole::Member, 4), // key 4: slot 3
        makeRecord(EntryKind::Toggle, GroupRole::Solo),     // key 5: row 2, closes the group
        makeRecord(EntryKind::Swap, GroupRole::Member, 4),  // key 6: no slot
    };
    for (auto& r : a.records) {
        r.backupSlot = 77; // whatever the archive held
    }
    ASSERT_TRUE(load(a.build()));

    EXPECT_EQ(trainer.entryCount, 6);
    ASSERT_EQ(trainer.backups.size(), 4u);
    for (uint32_t key = 1; key <= 4; ++key) {
        EXPECT_EQ(trainer.entries.lookup(key)->backupSlot, static_cast<int32_t>(key - 1)) << key;
    }
    EXPECT_EQ(trainer.entries.lookup(5)->backupSlot, 77);
    EXPECT_EQ(trainer.entries.lookup(6)->backupSlot, 77);

    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.rows[0].key, 1u);
    EXPECT_EQ(list.rows[1].key, 2u);
    EXPECT_EQ(list.rows[2].key, 5u);
    for (const auto& row : list.rows) {
        EXPECT_EQ(row.cells[0], "???");
    }
    EXPECT_EQ(trainer.rowKeys, (std::vector<uint32_t>{1, 2, 5}));
    EXPECT_EQ(trainer.rowHotkeys.size(), 3u);
    EXPECT_EQ(trainer.rowHotkeys[0].count, 0);
    EXPECT_EQ(trainer.rowLastFired, (std::vector<uint32_t>{0, 0, 0}));
}

TEST_F(TrainerArchiveTest, LooseRoleGetsNoSlotAndLeavesTheGroupOpen) {
    ArchiveBuilder a;
    a.records = {
        makeRecord(EntryKind::Swap, GroupRole::Head, 1),
        makeRecord(EntryKind::Swap, GroupRole::Loose),
        makeRecord(EntryKind::Inert, GroupRole::Member, 1),
    };
    ASSERT_TRUE(load(a.build()));
    EXPECT_EQ(trainer.backups.size(), 2u);
    EXPECT_EQ(trainer.entries.lookup(3)->backupSlot, 1);
    EXPECT_EQ(list.rows.size(), 2u); // the loose record is listed, the member is not
}

TEST_F(TrainerArchiveTest, ActiveSurvivesLoadingUnlessTheRecordGotASlot) {
    ArchiveBuilder a;
    a.records = {makeRecord(EntryKind::Toggle, GroupRole::Solo), makeRecord(EntryKind::Swap, GroupRole::Solo)};
    a.records[0].active = 1;
    a.records[1].active = 1;
    a.records[1].backupSlot = 5;
    a.records[1].allocate(2);
    ASSERT_TRUE(load(a.build()));

    EXPECT_EQ(trainer.entries.lookup(1)->active, 1);
    const ConfirmedAdress& swap = *trainer.entries.lookup(2);
    EXPECT_EQ(swap.active, 0);
    ASSERT_EQ(trainer.backups.size(), 1u);
    EXPECT_EQ(trainer.backups[0].active, 1);      // the slot holds the record as stored
    EXPECT_EQ(trainer.backups[0].backupSlot, 5);
    EXPECT_EQ(swap.bytes.get(), trainer.backups[0].bytes.get());
    EXPECT_EQ(swap.bytes.use_count(), 2);
}

TEST_F(TrainerArchiveTest, DamagedArchivesAreRejectedWithoutHugeAllocations) {
    ArchiveBuilder good;
    good.records = {makeRecord(EntryKind::Toggle, GroupRole::Solo, 0, "A"), makeRecord(EntryKind::Toggle, GroupRole::Solo, 0, "B")};
    const auto full = good.build();

    ArchiveBuilder hugeCount;
    hugeCount.countOverride = 0x7FFFFFFF;
    hugeCount.records = good.records;

    struct Case {
        const char* what;
        std::vector<std::byte> bytes;
    };
    std::vector<Case> cases = {
        {"empty file", {}},
        {"cut inside the info strings", std::vector<std::byte>(full.begin(), full.begin() + 30)},
        {"cut inside the last record", std::vector<std::byte>(full.begin(), full.end() - 3)},
        {"count far beyond the data", hugeCount.build()},
    };
    for (auto& c : cases) {
        Trainer fresh;
        FakeMessageBoxes errors;
        fresh.ownerWindow = &errors;
        MemorySource source(c.bytes);
        ArchiveReader reader(source, *codePage);
        EXPECT_FALSE(fresh.loadArchive(reader)) << c.what;
        ASSERT_EQ(errors.boxes.size(), 1u) << c.what;
        EXPECT_EQ(errors.boxes[0].text, kDamaged) << c.what;
    }
}
