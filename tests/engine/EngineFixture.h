#pragma once

#include "fakes/ArchiveBuilder.h"
#include "fakes/FakeProcessMemory.h"
#include "fakes/FakeWindows.h"
#include "model/ArchiveReader.h"
#include "model/CodePage.h"
#include "model/Trainer.h"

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
        list.setCalls.clear();
    }

    void attach() { trainer.setTarget(memory, 1, "C:\\game.exe", "game.exe"); }

    [[nodiscard]] const ConfirmedAdress& entry(uint32_t key) const { return *trainer.entries.lookup(key); }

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
        std::memcpy(r.value.data(), &value, 4);
        return r;
    }

    static ConfirmedAdress patch(GroupRole role, uint32_t address, std::vector<uint8_t> bytes, uint32_t group = 0) {
        ConfirmedAdress r = makeRecord(EntryKind::Swap, role, group, "Patch");
        r.address = address;
        r.valueType = static_cast<uint8_t>(ValueType::ByteString);
        r.allocate(static_cast<uint32_t>(bytes.size()));
        std::memcpy(r.bytes->data(), bytes.data(), bytes.size());
        return r;
    }

    std::unique_ptr<CodePage> codePage = codePageFor(1251);
    FakeRowList list;
    FakeMessageBoxes boxes;
    FakeValueBox valueBox;
    std::shared_ptr<FakeProcessMemory> memory = std::make_shared<FakeProcessMemory>();
    Trainer trainer;
};
