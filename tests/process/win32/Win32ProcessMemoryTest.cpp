#include "process/win32/Win32ProcessMemory.h"

#include "process/CaveAllocation.h"

#include "demogame/DemoGameLayout.h"
#include "process/win32/DemoGameProcess.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <variant>

namespace {

using namespace demogame;

constexpr uint32_t kExecuteReadWrite = 0x40;
constexpr uint32_t kReadOnly = 0x02;
// Beyond what Wine keeps reserved in every process: nothing is mapped there.
constexpr uint64_t kUnmapped = 0x70000000;

std::array<std::byte, 4> bytesOf(uint32_t value) {
    std::array<std::byte, 4> bytes{};
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

uint32_t dwordOf(const std::array<std::byte, 4>& bytes) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data(), 4);
    return value;
}

class Win32ProcessMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(game.start(error)) << error;
        ProcessHandle handle = game.open();
        ASSERT_TRUE(handle.valid()) << "OpenProcess failed, error " << GetLastError();
        memory = std::make_unique<Win32ProcessMemory>(std::move(handle));
    }

    DemoGameProcess game;
    std::unique_ptr<Win32ProcessMemory> memory;
};

TEST_F(Win32ProcessMemoryTest, WritesAndReadsBackADword) {
    size_t moved = 0;
    ASSERT_TRUE(memory->write(kScratch + 8, bytesOf(0xDEADBEEF), moved));
    EXPECT_EQ(moved, 4u);
    EXPECT_EQ(game.dwordAt(kScratch + 8), 0xDEADBEEF);

    std::array<std::byte, 4> back{};
    ASSERT_TRUE(memory->read(kScratch + 8, back, moved));
    EXPECT_EQ(moved, 4u);
    EXPECT_EQ(dwordOf(back), 0xDEADBEEF);
}

TEST_F(Win32ProcessMemoryTest, ReadsTheGamesPointerAndFollowsIt) {
    std::array<std::byte, 4> pointer{};
    size_t moved = 0;
    ASSERT_TRUE(memory->read(kPlayerPointer, pointer, moved));
    ASSERT_EQ(dwordOf(pointer), kPlayer);

    // The 32-bit pointer, zero-extended, is an address of the game's.
    std::array<std::byte, 4> lives{};
    ASSERT_TRUE(memory->read(uint64_t{dwordOf(pointer)}, lives, moved));
    EXPECT_EQ(dwordOf(lives), kLivesStart);
}

TEST_F(Win32ProcessMemoryTest, ProtectionOfTheReadOnlyPageChangesAndComesBack) {
    uint32_t previous = 0;
    ASSERT_TRUE(memory->protect(kReadOnlyPage + 4, kExecuteReadWrite, previous));
    EXPECT_EQ(previous, kReadOnly);
    EXPECT_EQ(game.protectionAt(kReadOnlyPage), kExecuteReadWrite);

    uint32_t scratch = 0;
    ASSERT_TRUE(memory->protect(kReadOnlyPage + 4, previous, scratch));
    EXPECT_EQ(scratch, kExecuteReadWrite);
    // Wine writes through any protection, so the page's own protection is what shows the restore.
    EXPECT_EQ(game.protectionAt(kReadOnlyPage), kReadOnly);
    EXPECT_EQ(game.dwordAt(kReadOnlyPage), kReadOnlyValue);
}

TEST_F(Win32ProcessMemoryTest, ProtectionChangeAfterTheGameEndedFailsAndReturns) {
    uint32_t previous = 0;
    ASSERT_TRUE(memory->protect(kScratch, kExecuteReadWrite, previous)); // a worker answers
    const ProcessHandle ended = game.open();
    ASSERT_TRUE(TerminateProcess(ended.get(), 1));
    ASSERT_EQ(WaitForSingleObject(ended.get(), 10000), WAIT_OBJECT_0);
    previous = 0x1234;
    EXPECT_FALSE(memory->protect(kScratch, kExecuteReadWrite, previous));
    EXPECT_EQ(previous, 0x1234u);
}

TEST_F(Win32ProcessMemoryTest, UnmappedAddressFailsForEveryCall) {
    std::array<std::byte, 4> bytes{};
    size_t moved = 99;
    EXPECT_FALSE(memory->read(kUnmapped, bytes, moved));
    EXPECT_EQ(moved, 0u);
    moved = 99;
    EXPECT_FALSE(memory->write(kUnmapped, bytesOf(1), moved));
    EXPECT_EQ(moved, 0u);
    uint32_t previous = 0x1234;
    EXPECT_FALSE(memory->protect(kUnmapped, kExecuteReadWrite, previous));
    EXPECT_EQ(previous, 0x1234u);
}

// Windows fails such a transfer with ERROR_PARTIAL_COPY and may count the bytes
// it moved; Wine fails it as a whole, counts 0 and moves nothing.
TEST_F(Win32ProcessMemoryTest, TransferRunningIntoUnmappedMemoryFailsOrFallsShort) {
    const uint64_t acrossTheEdge = kEdgeEnd - 2;
    std::array<std::byte, 4> bytes{};
    size_t moved = 99;
    const bool readOk = memory->read(acrossTheEdge, bytes, moved);
    EXPECT_TRUE(!readOk || moved < bytes.size()) << moved;
    EXPECT_LE(moved, 2u);

    moved = 99;
    const bool writeOk = memory->write(acrossTheEdge, bytesOf(0x01020304), moved);
    EXPECT_TRUE(!writeOk || moved < 4) << moved;
    EXPECT_LE(moved, 2u);

    // The readable part on its own still reads.
    std::array<std::byte, 2> inside{};
    ASSERT_TRUE(memory->read(acrossTheEdge, inside, moved));
    EXPECT_EQ(moved, 2u);
}

// The platform's answer to an empty transfer, passed on as it is: Wine accepts
// an empty read but refuses an empty write (ERROR_INVALID_PARAMETER). Each
// answer is compared with the platform's own to the same call.
TEST_F(Win32ProcessMemoryTest, EmptyTransfersAreMadeAndAnsweredByThePlatform) {
    const auto place = reinterpret_cast<void*>(static_cast<uintptr_t>(kScratch));
    size_t moved = 0;
    ASSERT_TRUE(memory->write(kScratch, bytesOf(0x5A5A5A5A), moved));

    SIZE_T count = 99;
    const BOOL platformRead = ReadProcessMemory(memory->handle(), place, nullptr, 0, &count);
    moved = 99;
    EXPECT_EQ(memory->read(kScratch, {}, moved), platformRead != FALSE);
    EXPECT_EQ(moved, count);

    count = 99;
    const BOOL platformWrite = WriteProcessMemory(memory->handle(), place, nullptr, 0, &count);
    const DWORD platformError = platformWrite ? ERROR_SUCCESS : GetLastError();
    moved = 99;
    SetLastError(ERROR_SUCCESS);
    const bool written = memory->write(kScratch, {}, moved);
    const DWORD error = written ? ERROR_SUCCESS : GetLastError();
    EXPECT_EQ(written, platformWrite != FALSE);
    EXPECT_EQ(error, platformError);
    EXPECT_EQ(moved, count);
    EXPECT_EQ(game.dwordAt(kScratch), 0x5A5A5A5Au); // nothing was written
}

} // namespace

// A cave for the game's hurt code: found among the game's free regions within
// reach of its site, allocated executable there, written and read back.
TEST_F(Win32ProcessMemoryTest, ACaveIsAllocatedWithinReachOfTheGamesCode) {
    const uint64_t site = (game.dwordAt(kHurtCodeAddress) | uint64_t{game.dwordAt(kHurtCodeAddress + 4)} << 32) +
                          kHurtSiteOffset;
    ASSERT_GT(site, kHurtSiteOffset);
    const std::array<uint64_t, 1> sites{site};
    const auto result = allocateCave(*memory, sites, 64, sizeof(void*) * 8);
    ASSERT_TRUE(std::holds_alternative<AllocatedCave>(result)) << std::get<std::string>(result);
    const AllocatedCave cave = std::get<AllocatedCave>(result);
    const uint64_t distance = cave.address > site ? cave.address - site : site - cave.address;
    EXPECT_LT(distance, uint64_t{0x7FFFFFFF}) << std::hex << cave.address << " for a site at " << site;
    MemoryRegion region;
    ASSERT_TRUE(memory->query(cave.address, region));
    EXPECT_EQ(region.state, MemoryRegion::kCommit);
    EXPECT_EQ(region.protection, kExecuteReadWrite);
    size_t moved = 0;
    ASSERT_TRUE(memory->write(cave.address, bytesOf(0xC3C3C3C3), moved));
    memory->flushInstructions(cave.address, 4);
    std::array<std::byte, 4> back{};
    ASSERT_TRUE(memory->read(cave.address, back, moved));
    EXPECT_EQ(dwordOf(back), 0xC3C3C3C3);
}
