// Trainer::writeMemory and Trainer::readMemory against the running demo game.
#include "model/Trainer.h"
#include "process/win32/Win32ProcessMemory.h"

#include "demogame/DemoGameLayout.h"
#include "process/win32/DemoGameProcess.h"
#include "process/TrainerTarget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace demogame;

constexpr uint32_t kExecuteReadWrite = 0x40;
constexpr uint32_t kReadOnly = 0x02;
constexpr uint32_t kUnmapped = 0x70000000;

// Passes every call to the real process and notes the protection that the
// target's page had while each write was made: under Wine a write goes
// through any protection, so only the page itself shows that it was changed.
class ProtectionWitness final : public ProcessMemory {
public:
    ProtectionWitness(std::unique_ptr<ProcessMemory> real, const DemoGameProcess& game)
        : real_(std::move(real)), game_(game) {}

    bool protect(uint64_t address, uint32_t newProtection, uint32_t& previous) override {
        ++protectCalls;
        return real_->protect(address, newProtection, previous);
    }
    bool read(uint64_t address, std::span<std::byte> out, size_t& moved) override {
        return real_->read(address, out, moved);
    }
    bool write(uint64_t address, std::span<const std::byte> in, size_t& moved) override {
        protectionsDuringWrites.push_back(game_.protectionAt(address));
        return real_->write(address, in, moved);
    }
    bool query(uint64_t address, MemoryRegion& region) override { return real_->query(address, region); }

    std::vector<uint32_t> protectionsDuringWrites;
    int protectCalls = 0;

private:
    std::unique_ptr<ProcessMemory> real_;
    const DemoGameProcess& game_;
};

ConfirmedAdress dword(uint32_t address, uint32_t value, bool indirect = false) {
    ConfirmedAdress record;
    record.address = address;
    record.valueType = static_cast<uint8_t>(ValueType::Dword);
    std::memcpy(record.value.data(), &value, 4);
    record.flags = indirect ? kIndirectFlag : 0;
    return record;
}

uint32_t dwordValue(const ConfirmedAdress& record) {
    uint32_t value = 0;
    std::memcpy(&value, record.value.data(), 4);
    return value;
}

ConfirmedAdress byteString(uint32_t address, std::vector<uint8_t> bytes) {
    ConfirmedAdress record;
    record.address = address;
    record.valueType = static_cast<uint8_t>(ValueType::ByteString);
    record.allocate(static_cast<uint32_t>(bytes.size()));
    std::memcpy(record.bytes->data(), bytes.data(), bytes.size());
    return record;
}

std::vector<uint8_t> blockOf(const ConfirmedAdress& record) {
    const auto* data = reinterpret_cast<const uint8_t*>(record.bytes->data());
    return {data, data + record.bytes->size()};
}

class TrainerMemoryGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(game.start(error)) << error;
        ProcessHandle handle = game.open();
        ASSERT_TRUE(handle.valid()) << "OpenProcess failed, error " << GetLastError();
        witness = std::make_shared<ProtectionWitness>(std::make_unique<Win32ProcessMemory>(std::move(handle)), game);
        trainer.isNtFamily = 1;
        attachTarget(trainer, witness, nullptr, {game.id(), "Z:\\demogame.exe", "demogame.exe"});
    }
    void TearDown() override { trainer.clearTarget(); }

    DemoGameProcess game;
    std::shared_ptr<ProtectionWitness> witness;
    Trainer trainer;
};

TEST_F(TrainerMemoryGameTest, DwordEntryIsWrittenAndReadBack) {
    EXPECT_EQ(trainer.writeMemory(dword(kMoney, 999999)), MemoryResult::Done);
    EXPECT_EQ(game.dwordAt(kMoney), 999999u);

    ConfirmedAdress seen = dword(kMoney, 0);
    EXPECT_EQ(trainer.readMemory(seen, seen), MemoryResult::Done);
    EXPECT_EQ(dwordValue(seen), 999999u);
}

TEST_F(TrainerMemoryGameTest, IndirectEntryWritesThroughTheGamesPointer) {
    EXPECT_EQ(trainer.writeMemory(dword(kPlayerPointer, 77, true)), MemoryResult::Done);
    EXPECT_EQ(game.dwordAt(kPlayerLives), 77u);
    EXPECT_EQ(game.dwordAt(kPlayerPointer), kPlayer);

    ConfirmedAdress seen = dword(kPlayerPointer, 0, true);
    EXPECT_EQ(trainer.readMemory(seen, seen), MemoryResult::Done);
    EXPECT_EQ(dwordValue(seen), 77u);
}

TEST_F(TrainerMemoryGameTest, WriteToTheReadOnlyPageOpensItForTheWriteAndClosesItAgain) {
    EXPECT_EQ(trainer.writeMemory(dword(kReadOnlyPage, 0x0BADCAFE)), MemoryResult::Done);
    EXPECT_EQ(game.dwordAt(kReadOnlyPage), 0x0BADCAFEu);
    EXPECT_EQ(witness->protectionsDuringWrites, std::vector<uint32_t>{kExecuteReadWrite});
    EXPECT_EQ(game.protectionAt(kReadOnlyPage), kReadOnly);
}

TEST_F(TrainerMemoryGameTest, TheReadOnlyPageIsOpenedForEveryWriteAndAWritablePageOnlyAtItsFirstTouch) {
    const uint32_t dataProtection = game.protectionAt(kMoney);
    for (const uint32_t value : {1u, 2u, 3u}) {
        EXPECT_EQ(trainer.writeMemory(dword(kReadOnlyPage, value)), MemoryResult::Done);
        EXPECT_EQ(game.dwordAt(kReadOnlyPage), value);
        EXPECT_EQ(game.protectionAt(kReadOnlyPage), kReadOnly);
        EXPECT_EQ(trainer.writeMemory(dword(kMoney, value)), MemoryResult::Done);
        EXPECT_EQ(game.dwordAt(kMoney), value);
    }
    EXPECT_EQ(witness->protectionsDuringWrites,
              (std::vector<uint32_t>{kExecuteReadWrite, kExecuteReadWrite, kExecuteReadWrite, dataProtection,
                                     kExecuteReadWrite, dataProtection}));
    EXPECT_EQ(witness->protectCalls, 3 * 2 + 2);
    EXPECT_EQ(game.protectionAt(kMoney), dataProtection);

    // Found again: the first write makes the full sequence once more.
    attachTarget(trainer, witness, nullptr, {game.id(), "Z:\\demogame.exe", "demogame.exe"});
    EXPECT_EQ(trainer.writeMemory(dword(kMoney, 4)), MemoryResult::Done);
    EXPECT_EQ(witness->protectCalls, 3 * 2 + 4);
    EXPECT_EQ(witness->protectionsDuringWrites.back(), kExecuteReadWrite);
}

TEST_F(TrainerMemoryGameTest, PatchIsSwappedInAndTheSavedBytesGoBack) {
    ConfirmedAdress slot = byteString(kDrainCode, {0, 0, 0, 0});
    EXPECT_EQ(trainer.readMemory(slot, slot), MemoryResult::Done);
    const std::vector<uint8_t> original(std::begin(kDrainCodeStart), std::end(kDrainCodeStart));
    EXPECT_EQ(blockOf(slot), original);

    EXPECT_EQ(trainer.writeMemory(byteString(kDrainCode, {kNop, kNop, kNop, kNop})), MemoryResult::Done);
    EXPECT_EQ(game.dwordAt(kDrainCode), 0x90909090u);
    EXPECT_EQ(trainer.writeMemory(slot), MemoryResult::Done);
    ConfirmedAdress back = byteString(kDrainCode, {0, 0, 0, 0});
    EXPECT_EQ(trainer.readMemory(back, back), MemoryResult::Done);
    EXPECT_EQ(blockOf(back), original);
}

TEST_F(TrainerMemoryGameTest, UnreachablePlacesGiveZero) {
    EXPECT_EQ(trainer.writeMemory(dword(kUnmapped, 1)), MemoryResult::Failed);
    ConfirmedAdress seen = dword(kUnmapped, 0);
    EXPECT_EQ(trainer.readMemory(seen, seen), MemoryResult::Failed);

    // A pointer that cannot be read, and one that leads nowhere.
    EXPECT_EQ(trainer.writeMemory(dword(kUnmapped, 5, true)), MemoryResult::Failed);
    ASSERT_EQ(trainer.writeMemory(dword(kScratch, kUnmapped)), MemoryResult::Done);
    EXPECT_EQ(trainer.writeMemory(dword(kScratch, 5, true)), MemoryResult::Failed);
    // A transfer that runs past mapped memory fails as a call (Windows: a
    // partial copy; Wine: nothing moved), so the result is 0 rather than -10.
    EXPECT_EQ(trainer.writeMemory(dword(kEdgeEnd - 2, 5)), MemoryResult::Failed);
}

} // namespace
