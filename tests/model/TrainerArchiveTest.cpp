#include "fakes/ArchiveBuilder.h"
#include "fakes/FakeWindows.h"
#include "model/ArchiveReader.h"
#include "model/CodePage.h"
#include "model/Trainer.h"

#include <gtest/gtest.h>

#include <array>
#include <new>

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

// A swap entry without a slot could not be switched off again, so every swap
// starts off; every other entry keeps the state the archive stored.
TEST_F(TrainerArchiveTest, EverySwapStartsOffWithOrWithoutASlot) {
    struct Case {
        EntryKind kind;
        GroupRole role;
        uint8_t activeAfterLoading;
        const char* what;
    };
    const Case cases[] = {
        {EntryKind::Toggle, GroupRole::Solo, 1, "toggle"},
        {EntryKind::SetValue, GroupRole::Solo, 1, "set value"},
        {EntryKind::Inert, GroupRole::Solo, 1, "inert"},
        {EntryKind::Toggle, GroupRole::Head, 1, "toggle head: opens no swap group"},
        {EntryKind::Toggle, GroupRole::Member, 1, "toggle member outside a swap group"},
        {EntryKind::Swap, GroupRole::Loose, 0, "swap of role 3: no slot"},
        {EntryKind::Swap, GroupRole::Member, 0, "swap member outside a swap group: no slot"},
        {EntryKind::Swap, GroupRole::Solo, 0, "solo swap: a slot"},
    };
    ArchiveBuilder a;
    for (const auto& c : cases) {
        a.records.push_back(makeRecord(c.kind, c.role, 9));
        a.records.back().active = 1;
    }
    ASSERT_TRUE(load(a.build()));
    EXPECT_EQ(trainer.backups.size(), 1u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(trainer.entries.lookup(static_cast<uint32_t>(i + 1))->active, cases[i].activeAfterLoading)
            << cases[i].what;
    }
}

// One whole archive laid out byte by byte, as the building tool writes it, so
// that the layout is checked against something other than our own writer.
TEST_F(TrainerArchiveTest, AHandLaidArchiveLoadsFieldByField) {
    const std::vector<uint8_t> laid = {
        // signature: length 21, then "KestrelVantageTrainer"
        0x15, 'K', 'e', 's', 't', 'r', 'e', 'l', 'V', 'a', 'n', 't', 'a', 'g', 'e', 'T', 'r', 'a', 'i', 'n', 'e', 'r',
        0x01, 0x00, 0x00, 0x00,                         // version 1
        0x04, 'D', 'e', 'm', 'o',                       // trainerTitle "Demo"
        0xFF, 0xFE, 0xFF, 0x03, 0x1F, 0x04, 0x40, 0x04, 0x38, 0x04, // trainerComment: UTF-16 marker, 3 units "При"
        0x08, 'g', 'a', 'm', 'e', '.', 'e', 'x', 'e',   // targetProgram "game.exe"
        0xFF, 0x03, 0x00, '1', '.', '0',                // trainerVersion "1.0" in the 16-bit length form
        0x00,                                           // authorDate ""
        0x03, 'a', '@', 'b',                            // authorEmail "a@b"
        0x00,                                           // authorLocation ""
        0x02, 0xDF, 0x20,                               // authorName "Я " in Windows-1251
        0x02, 'X', 'P',                                 // authorSystem "XP"
        0x01, 0x00, 0x00, 0x00,                         // entry count 1
        // the record
        0x03, 0x00, 0x00, 0x00,                         // byte count 3
        0x90, 0x90, 0xEB,                               // the block's bytes
        0x00, 0x10, 0x40, 0x00,                         // address 0x00401000
        0x05, 'P', 'a', 't', 'c', 'h',                  // name "Patch"
        0x01,                                           // active 1
        0x78, 0x56, 0x34, 0x12,                         // value bytes 0-3
        0xF0, 0xDE, 0xBC, 0x9A,                         // value bytes 4-7
        0x07,                                           // valueType 7 (ByteString)
        0x00,                                           // textEncoding 0 (Ansi)
        0x11, 0x00, 0x00, 0x00,                         // flags: kind 1 (Toggle), role 0 (Solo), indirect
        0x2A, 0x00, 0x00, 0x00,                         // groupId 42
        0xFF, 0xFF, 0xFF, 0xFF,                         // backupSlot -1
        0xEF, 0xBE, 0xAD, 0xDE,                         // reserved 0xDEADBEEF
        0x55, 0x55,                                     // bytes after the last record are not read
    };
    std::vector<std::byte> bytes;
    for (const uint8_t b : laid) {
        bytes.push_back(std::byte{b});
    }
    ASSERT_TRUE(load(bytes));
    EXPECT_TRUE(boxes.boxes.empty());

    EXPECT_EQ(trainer.info.trainerTitle, "Demo");
    EXPECT_EQ(trainer.info.trainerComment, "\xCF\xF0\xE8"); // "При" converted to Windows-1251
    EXPECT_EQ(trainer.info.targetProgram, "game.exe");
    EXPECT_EQ(trainer.info.trainerVersion, "1.0");
    EXPECT_EQ(trainer.info.authorDate, "");
    EXPECT_EQ(trainer.info.authorEmail, "a@b");
    EXPECT_EQ(trainer.info.authorLocation, "");
    EXPECT_EQ(trainer.info.authorName, "\xDF ");
    EXPECT_EQ(trainer.info.authorSystem, "XP");

    ASSERT_EQ(trainer.entryCount, 1);
    const ConfirmedAdress& e = *trainer.entries.lookup(1);
    ASSERT_EQ(e.bytes->size(), 3u);
    EXPECT_EQ(e.bytes->data()[0], std::byte{0x90});
    EXPECT_EQ(e.bytes->data()[2], std::byte{0xEB});
    EXPECT_EQ(e.address, 0x00401000u);
    EXPECT_EQ(e.name, "Patch");
    EXPECT_EQ(e.active, 1);
    EXPECT_EQ(e.value, (std::array<uint8_t, 8>{0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A}));
    EXPECT_EQ(e.valueType, 7);
    EXPECT_EQ(e.textEncoding, 0);
    EXPECT_EQ(e.kind(), EntryKind::Toggle);
    EXPECT_EQ(e.groupRole(), GroupRole::Solo);
    EXPECT_TRUE(e.indirect());
    EXPECT_EQ(e.groupId, 42u);
    EXPECT_EQ(e.backupSlot, -1);
    EXPECT_EQ(e.reserved, 0xDEADBEEFu);
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.rows[0].key, 1u);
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

// Each record is the smallest there is, so that the data always holds the count.
TEST_F(TrainerArchiveTest, MoreEntriesThanTheLoaderTakesAreRefusedBeforeAnyIsRead) {
    for (const int32_t count : {Trainer::kMaxEntries, Trainer::kMaxEntries + 1}) {
        ArchiveBuilder a;
        a.countOverride = count;
        auto bytes = a.build();
        ArchiveBuilder one;
        one.records = {ConfirmedAdress{}};
        const auto record = one.build();
        const auto recordBytes = std::span(record).last(kMinStoredRecordBytes);
        for (int32_t i = 0; i < count; ++i) {
            bytes.insert(bytes.end(), recordBytes.begin(), recordBytes.end());
        }
        Trainer fresh;
        FakeMessageBoxes errors;
        fresh.ownerWindow = &errors;
        MemorySource source(bytes);
        ArchiveReader reader(source, *codePage);
        const bool accepted = count <= Trainer::kMaxEntries;
        EXPECT_EQ(fresh.loadArchive(reader), accepted) << count;
        EXPECT_EQ(fresh.entries.size(), accepted ? static_cast<size_t>(count) : 0u) << count;
        ASSERT_EQ(errors.boxes.size(), accepted ? 0u : 1u) << count;
        if (!accepted) {
            EXPECT_EQ(errors.boxes[0].text, kDamaged);
        }
    }
}

namespace {

// A code page that has run out of memory: every UTF-16 string fails to convert.
class ExhaustedCodePage final : public CodePage {
public:
    [[nodiscard]] std::string toUpper(std::string_view ansi) const override { return std::string(ansi); }
    [[nodiscard]] std::u16string ansiToUtf16(std::string_view) const override { return {}; }
    [[nodiscard]] std::string ansiToOem(std::string_view ansi) const override { return std::string(ansi); }
    [[nodiscard]] std::string utf16ToAnsi(std::u16string_view) const override { throw std::bad_alloc(); }
    [[nodiscard]] std::string ansiToUtf8(std::string_view ansi) const override { return std::string(ansi); }
    [[nodiscard]] std::string utf8ToAnsi(std::string_view utf8) const override { return std::string(utf8); }
};

} // namespace

TEST_F(TrainerArchiveTest, RunningOutOfMemoryIsRefusedLikeADamagedArchive) {
    ArchiveWriter w;
    w.writeString("KestrelVantageTrainer");
    w.writeI32(1);
    w.writeU8(0xFF); // the title in the UTF-16 form: one unit
    w.writeU16(0xFFFE);
    w.writeU8(1);
    w.writeU16(u'A');
    for (int i = 0; i < 8; ++i) {
        w.writeString("");
    }
    w.writeI32(0);
    const auto bytes = w.take();
    MemorySource source(bytes);
    const ExhaustedCodePage exhausted;
    ArchiveReader reader(source, exhausted);
    EXPECT_FALSE(trainer.loadArchive(reader));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, kDamaged);
    EXPECT_EQ(boxes.boxes[0].caption, "Ошибка");
}
