/*
 * Joins a real Trainer to in-memory fakes, so that engine tests run without a window or a game.
 * The constructor links the fakes, load() passes records through the archive format and the
 * trainer's own reader, and attach() then supplies the target memory. Tests act on the trainer
 * directly and look at the outcome through entry(), savedBytes() and writes().
 */
#pragma once

#include "fakes/ArchiveBuilder.h"
#include "fakes/FakeProcessMemory.h"
#include "fakes/FakeWindows.h"
#include "model/ArchiveReader.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "process/TrainerTarget.h"

#include <gtest/gtest.h>

#include <cstring>

// A trainer loaded from records, with a fake list, value box and target memory.
class EngineFixture : public ::testing::Test {
protected:
    static constexpr int kRed = 0;
    static constexpr int kGreen = 1;

    EngineFixture() {
        trainer.list = &list;
        trainer.ownerWindow = &boxes;
        trainer.valueBox = &valueBox;
        trainer.codePage = codePage.get();
        trainer.imageUnreachable = kRed;
        trainer.imageReachable = kGreen;
    }

    // Rows are shown on whatever list trainer.list points to at this moment, so a test with its
    // own list installs it first. A failed assertion here leaves load() alone; the calling test
    // goes on unless it checks for fatal failures.
    void load(const std::vector<ConfirmedAdress>& records) {
        ArchiveBuilder a;
        a.records = records;
        const auto bytes = a.build();
        MemorySource source(bytes);
        ArchiveReader reader(source, *codePage);
        ASSERT_TRUE(trainer.loadArchive(reader));
        // As the startup sequence does: every row shown once.
        for (int row = 0; row < static_cast<int>(trainer.rowKeys.size()); ++row) {
            trainer.refreshRow(row);
        }
        // Forgets the calls made by the first showing, so that a test finds those of its own
        // actions.
        list.setCalls.clear();
    }

    void attach() { attachTarget(trainer, memory, nullptr, {1, "C:\\game.exe", "game.exe"}); }

    // The key must exist, as the lookup is dereferenced unchecked. Keys count from 1 in the order
    // of the records, so row 0 is entry(1). No lock is taken: read entries here once other threads
    // have been joined.
    [[nodiscard]] const ConfirmedAdress& entry(uint32_t key) const { return *trainer.entries.lookup(key); }

    // The game's bytes that the attached session keeps for entry `key`'s patches, oldest first.
    [[nodiscard]] std::vector<std::vector<uint8_t>> savedBytes(uint32_t key) const {
        // Stays empty without an attached target, just as when nothing is saved for the key.
        std::vector<std::vector<uint8_t>> out;
        if (const auto session = trainer.target()) {
            for (const auto& save : session->saves().saved(key)) {
                std::vector<uint8_t> bytes;
                for (const std::byte b : save.original) {
                    bytes.push_back(static_cast<uint8_t>(b));
                }
                out.push_back(std::move(bytes));
            }
        }
        return out;
    }

    [[nodiscard]] std::vector<FakeProcessMemory::Call> writes() {
        std::vector<FakeProcessMemory::Call> out;
        for (const auto& c : memory->takeCalls()) {
            if (c.op == FakeProcessMemory::Op::Write) {
                out.push_back(c);
            }
        }
        return out;
    }

    static ConfirmedAdress record(EntryKind kind, GroupRole role, uint32_t address, uint32_t value = 0,
                                  uint32_t group = 0) {
        ConfirmedAdress r = makeRecord(kind, role, group, "Entry");
        r.address = address;
        // Fills the first four of the eight value bytes in host order: 123 becomes 123, 0, 0, 0 on
        // a little-endian machine.
        std::memcpy(r.value.data(), &value, 4);
        return r;
    }

    static ConfirmedAdress patch(GroupRole role, uint32_t address, std::vector<uint8_t> bytes, uint32_t group = 0) {
        ConfirmedAdress r = makeRecord(EntryKind::Swap, role, group, "Patch");
        r.address = address;
        r.valueType = static_cast<uint8_t>(ValueType::ByteString);
        // The buffer must exist at its full size before the copy below writes through r.bytes.
        r.allocate(static_cast<uint32_t>(bytes.size()));
        std::memcpy(r.bytes->data(), bytes.data(), bytes.size());
        return r;
    }

    std::unique_ptr<CodePage> codePage = codePageFor(1251);
    FakeRowList list;
    FakeMessageBoxes boxes;
    FakeValueBox valueBox;
    std::shared_ptr<FakeProcessMemory> memory = std::make_shared<FakeProcessMemory>();
    // Declared last and so destroyed first, while the fakes and the code page it points to still
    // exist.
    Trainer trainer;
};
