#include "fakes/FakeProcessMemory.h"
#include "model/Trainer.h"
#include "process/TrainerTarget.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Op = FakeProcessMemory::Op;
using Call = FakeProcessMemory::Call;

constexpr uint32_t kRwx = 0x40;
constexpr uint32_t kRw = FakeProcessMemory::kReadWrite;

ConfirmedAdress dword(uint32_t address, uint32_t v, bool indirect = false) {
    ConfirmedAdress r;
    r.address = address;
    std::memcpy(r.value.data(), &v, 4);
    r.flags = indirect ? kIndirectFlag : 0;
    return r;
}

ConfirmedAdress byteString(uint32_t address, std::vector<uint8_t> data) {
    ConfirmedAdress r;
    r.address = address;
    r.valueType = static_cast<uint8_t>(ValueType::ByteString);
    r.allocate(static_cast<uint32_t>(data.size()));
    std::memcpy(r.bytes->data(), data.data(), data.size());
    return r;
}

std::vector<uint8_t> blockOf(const ConfirmedAdress& r) {
    const auto* p = reinterpret_cast<const uint8_t*>(r.bytes->data());
    return {p, p + r.bytes->size()};
}

class TrainerMemoryTest : public ::testing::Test {
protected:
    TrainerMemoryTest() { attachTarget(trainer, memory, nullptr, {42, "C:\\game.exe", "game.exe"}); }

    std::shared_ptr<FakeProcessMemory> memory = std::make_shared<FakeProcessMemory>();
    Trainer trainer;
};

} // namespace

TEST_F(TrainerMemoryTest, WriteChangesProtectionAroundTheTransfer) {
    memory->map(0x1000, {0, 0, 0, 0, 0xAA});
    EXPECT_EQ(trainer.writeMemory(dword(0x1000, 0x11223344)), MemoryResult::Done);
    EXPECT_EQ(memory->takeCalls(), (std::vector<Call>{{Op::Protect, 0x1000, 0, kRwx},
                                                      {Op::Write, 0x1000, 4, 0},
                                                      {Op::Protect, 0x1000, 0, kRw}}));
    EXPECT_EQ(memory->peek(0x1000, 5), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11, 0xAA}));
    EXPECT_EQ(memory->protectionAt(0x1000), kRw);
}

TEST_F(TrainerMemoryTest, HighAddressesChangeProtectionOnlyOnTheNtFamily) {
    constexpr uint32_t high = 0x80000000u;
    memory->map(high, {0, 0, 0, 0});
    for (const uint8_t nt : {uint8_t{0}, uint8_t{1}}) {
        trainer.isNtFamily = nt;
        EXPECT_EQ(trainer.writeMemory(dword(high, 7)), MemoryResult::Done);
        const auto calls = memory->takeCalls();
        EXPECT_EQ(calls.size(), nt != 0 ? 3u : 1u) << int(nt);
        EXPECT_EQ(calls[nt != 0 ? 1 : 0].op, Op::Write);
    }
}

TEST_F(TrainerMemoryTest, RefusedProtectionStillTransfersButRestoresNothing) {
    memory->map(0x1000, {0, 0, 0, 0});
    memory->refuseProtect = true;
    EXPECT_EQ(trainer.writeMemory(dword(0x1000, 1)), MemoryResult::Done);
    EXPECT_EQ(memory->takeCalls(), (std::vector<Call>{{Op::Protect, 0x1000, 0, kRwx}, {Op::Write, 0x1000, 4, 0}}));
}

TEST_F(TrainerMemoryTest, IndirectWritesThroughAZeroExtendedPointerAndProtectsOnlyThePointer) {
    memory->mapU32(0x2000, 0xF0000010u);
    memory->map(0xF0000010u, {0, 0, 0, 0});
    EXPECT_EQ(trainer.writeMemory(dword(0x2000, 0x01020304, true)), MemoryResult::Done);
    EXPECT_EQ(memory->takeCalls(), (std::vector<Call>{{Op::Protect, 0x2000, 0, kRwx},
                                                      {Op::Read, 0x2000, 4, 0},
                                                      {Op::Write, 0xF0000010u, 4, 0},
                                                      {Op::Protect, 0x2000, 0, kRw}}));
    EXPECT_EQ(memory->peek(0xF0000010u, 4), (std::vector<uint8_t>{4, 3, 2, 1}));
}

TEST_F(TrainerMemoryTest, AnUnreadablePointerFailsAndStillRestoresProtection) {
    ConfirmedAdress destination;
    const ConfirmedAdress entry = dword(0x3000, 9, true);
    EXPECT_EQ(trainer.writeMemory(entry), MemoryResult::Failed);
    EXPECT_EQ(trainer.readMemory(entry, destination), MemoryResult::Failed);
    const auto calls = memory->takeCalls();
    ASSERT_EQ(calls.size(), 6u);
    for (const size_t restore : {2u, 5u}) {
        EXPECT_EQ(calls[restore], (Call{Op::Protect, 0x3000, 0, kRw}));
    }
    for (const auto& c : calls) {
        EXPECT_NE(c.op, Op::Write);
    }
}

TEST_F(TrainerMemoryTest, TransferSizeFollowsTheValueType) {
    memory->map(0x1000, std::vector<uint8_t>(16, 0));
    struct Case {
        uint8_t valueType;
        uint32_t blockSize;
        size_t moved;
    };
    for (const Case c : {Case{0, 0, 1}, Case{1, 0, 2}, Case{2, 0, 4}, Case{3, 0, 8}, Case{4, 0, 4}, Case{5, 0, 8},
                         Case{6, 3, 3}, Case{7, 5, 5}, Case{7, 0, 0}, Case{9, 0, 0}}) {
        ConfirmedAdress r;
        r.address = 0x1000;
        r.valueType = c.valueType;
        r.allocate(c.blockSize);
        if (c.blockSize != 0) {
            std::memset(r.bytes->data(), 0, c.blockSize);
        }
        EXPECT_EQ(trainer.writeMemory(r), MemoryResult::Done) << int(c.valueType);
        ConfirmedAdress into = r;
        EXPECT_EQ(trainer.readMemory(r, into), MemoryResult::Done) << int(c.valueType);
        // After the first write the page is known: the later calls are transfers alone.
        std::vector<Call> transfers;
        for (const Call& call : memory->takeCalls()) {
            if (call.op != Op::Protect) {
                transfers.push_back(call);
            }
        }
        EXPECT_EQ(transfers, (std::vector<Call>{{Op::Write, 0x1000, c.moved, 0}, {Op::Read, 0x1000, c.moved, 0}}))
            << int(c.valueType);
    }
}

TEST_F(TrainerMemoryTest, ShortTransfersGiveMinusTen) {
    memory->map(0x1000, {1, 2, 3, 4});
    memory->shortenBy = 1;
    ConfirmedAdress into;
    EXPECT_EQ(trainer.writeMemory(dword(0x1000, 0)), MemoryResult::ShortTransfer);
    EXPECT_EQ(trainer.readMemory(dword(0x1000, 0), into), MemoryResult::ShortTransfer);
    EXPECT_EQ(memory->peek(0x1000, 4), (std::vector<uint8_t>{0, 0, 0, 4})); // the moved bytes stay moved
}

TEST_F(TrainerMemoryTest, RefusedTransfersGiveZero) {
    memory->refuseWritesAt.insert(0x1000);
    memory->map(0x1000, {0, 0, 0, 0});
    ConfirmedAdress into;
    EXPECT_EQ(trainer.writeMemory(dword(0x1000, 5)), MemoryResult::Failed);
    EXPECT_EQ(trainer.readMemory(dword(0x9000, 0), into), MemoryResult::Failed);
}

TEST_F(TrainerMemoryTest, NoTargetGivesZeroWithoutAnyCall) {
    trainer.clearTarget();
    ConfirmedAdress into;
    EXPECT_EQ(trainer.writeMemory(dword(0x1000, 5)), MemoryResult::Failed);
    EXPECT_EQ(trainer.readMemory(dword(0x1000, 5), into), MemoryResult::Failed);
    EXPECT_TRUE(memory->takeCalls().empty());
}

TEST_F(TrainerMemoryTest, ReadingIntoASharedBlockGivesTheDestinationAPrivateOne) {
    memory->map(0x1000, {7, 8, 9});
    const ConfirmedAdress third = byteString(0x1000, {1, 2, 3});
    ConfirmedAdress destination = third;
    ASSERT_EQ(destination.bytes.use_count(), 2);
    EXPECT_EQ(trainer.readMemory(third, destination), MemoryResult::Done);
    EXPECT_EQ(blockOf(third), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(blockOf(destination), (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(destination.bytes.use_count(), 1);
}

TEST_F(TrainerMemoryTest, ASlotReadIntoItselfKeepsItsSizeAndTakesTheTargetBytes) {
    memory->map(0x1000, {0xC3, 0x90});
    ConfirmedAdress slot = byteString(0x1000, {0xEB, 0xFE});
    const ConfirmedAdress entry = slot; // the entry shares the slot's block, as after loading
    EXPECT_EQ(trainer.readMemory(slot, slot), MemoryResult::Done);
    EXPECT_EQ(blockOf(slot), (std::vector<uint8_t>{0xC3, 0x90}));
    EXPECT_EQ(blockOf(entry), (std::vector<uint8_t>{0xEB, 0xFE}));
}

TEST_F(TrainerMemoryTest, ANumericReadFillsOnlyItsWidth) {
    memory->map(0x1000, {0x34, 0x12});
    ConfirmedAdress word = dword(0x1000, 0);
    word.valueType = static_cast<uint8_t>(ValueType::Word);
    ConfirmedAdress into;
    into.value = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(trainer.readMemory(word, into), MemoryResult::Done);
    EXPECT_EQ(into.value, (std::array<uint8_t, 8>{0x34, 0x12, 9, 9, 9, 9, 9, 9}));
}
