#include "process/linux/LinuxProcessMemory.h"

#include "fakes/FakeGameCalls.h"
#include "fakes/FakeStatusLine.h"
#include "process/linux/Fixtures.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cerrno>
#include <cstring>

namespace {

using Op = FakeGameCalls::Op;
using Calls = std::vector<FakeGameCalls::Call>;

// Code, a read-only page, what Wine holds, a shared view of a file, private memory.
constexpr const char* kMaps = "140000000-140001000 r--p 00000000 fe:00 7  /g/game.exe\n"
                              "140001000-140002000 r-xp 00000000 00:00 0\n"
                              "140002000-140003000 r--p 00000000 00:00 0\n"
                              "140003000-140004000 rw-p 00000000 00:00 0\n"
                              "150000000-150001000 ---p 00000000 00:00 0\n"
                              "160000000-160001000 r--s 00000000 fe:00 9  /g/data.bin\n";

class LinuxProcessMemoryTest : public ::testing::Test {
protected:
    LinuxProcessMemoryTest() { calls->mapsText = kMaps; }

    bool write(uint64_t address, size_t size, size_t& count) {
        const std::vector<std::byte> bytes(size, std::byte{0x90});
        return memory.write(address, bytes, count);
    }

    std::shared_ptr<FakeGameCalls> calls = std::make_shared<FakeGameCalls>();
    FakeStatusLine status;
    LinuxProcessMemory memory{calls, &status};
    size_t moved = 99;
};

TEST_F(LinuxProcessMemoryTest, AWriteThatThePageAllowsIsOnePlainCall) {
    EXPECT_TRUE(write(0x140003010, 4, moved));
    EXPECT_EQ(moved, 4u);
    EXPECT_EQ(calls->calls, (Calls{{Op::Write, 0x140003010, 4}}));
}

TEST_F(LinuxProcessMemoryTest, CodeAndReadOnlyPagesAreWrittenThroughTheirProtection) {
    for (uint64_t address : {uint64_t{0x140001800}, uint64_t{0x140002000}}) {
        calls->calls.clear();
        calls->writes = {FakeGameCalls::fail(EFAULT)};
        EXPECT_TRUE(write(address, 3, moved));
        EXPECT_EQ(moved, 3u);
        EXPECT_EQ(calls->calls,
                  (Calls{{Op::Write, address, 3}, {Op::MapsUpTo, address + 2, 0}, {Op::WriteThrough, address, 3}}));
    }
    EXPECT_TRUE(status.said.empty());
}

TEST_F(LinuxProcessMemoryTest, APlainWriteThatStopsShortHasTheRestWrittenThrough) {
    // Two bytes moved, then the plain write stopped at the read-only page after the code.
    calls->writes = {FakeGameCalls::moved(2)};
    EXPECT_TRUE(write(0x140001FFE, 4, moved));
    EXPECT_EQ(moved, 4u);
    EXPECT_EQ(calls->calls,
              (Calls{{Op::Write, 0x140001FFE, 4}, {Op::MapsUpTo, 0x140002001, 0}, {Op::WriteThrough, 0x140002000, 2}}));
}

TEST_F(LinuxProcessMemoryTest, NothingIsForcedWhereItIsNotOursToWrite) {
    struct Case {
        const char* what;
        uint64_t address;
        size_t size;
    };
    const Case cases[] = {
        {"a page that allows nothing (Wine's reserved space)", 0x150000000, 4},
        {"a shared view of a file", 0x160000000, 4},
        {"unmapped memory", 0x170000000, 4},
        {"a run from a mapped page into a gap", 0x140003FFE, 4},
        {"a run from code into a page that allows nothing", 0x140004FFE, 4},
    };
    calls->mapsText = std::string(kMaps) + "140004000-140005000 r-xp 00000000 00:00 0\n"
                                           "140005000-140006000 ---p 00000000 00:00 0\n";
    for (const Case& c : cases) {
        calls->calls.clear();
        calls->writes = {FakeGameCalls::fail(EFAULT)};
        EXPECT_FALSE(write(c.address, c.size, moved)) << c.what;
        EXPECT_EQ(moved, 0u) << c.what;
        EXPECT_EQ(calls->calls, (Calls{{Op::Write, c.address, c.size}, {Op::MapsUpTo, c.address + c.size - 1, 0}}))
            << c.what;
    }
}

TEST_F(LinuxProcessMemoryTest, AGameThatHasGoneIsNotWrittenAnyOtherWay) {
    calls->writes = {FakeGameCalls::fail(ESRCH)};
    EXPECT_FALSE(write(0x140001000, 4, moved));
    EXPECT_EQ(calls->calls, (Calls{{Op::Write, 0x140001000, 4}}));
}

TEST_F(LinuxProcessMemoryTest, AKernelThatAllowsForcedWritesOnlyToATracerGetsOneWhileTraced) {
    calls->writes = {FakeGameCalls::fail(EFAULT)};
    calls->throughs = {FakeGameCalls::fail(EIO)};
    EXPECT_TRUE(write(0x140001000, 4, moved));
    EXPECT_EQ(calls->calls, (Calls{{Op::Write, 0x140001000, 4},
                                   {Op::MapsUpTo, 0x140001003, 0},
                                   {Op::WriteThrough, 0x140001000, 4},
                                   {Op::WriteThroughTraced, 0x140001000, 4}}));
    EXPECT_TRUE(status.said.empty());
}

TEST_F(LinuxProcessMemoryTest, AKernelThatRefusesForcedWritesIsSaidOnTheStatusLineOnce) {
    calls->writeDefault = FakeGameCalls::fail(EFAULT);
    calls->throughDefault = FakeGameCalls::fail(EIO);
    calls->tracedDefault = FakeGameCalls::fail(EIO);
    EXPECT_FALSE(write(0x140001000, 4, moved));
    EXPECT_FALSE(write(0x140002000, 4, moved));
    ASSERT_EQ(status.said.size(), 1u);
    EXPECT_EQ(status.said[0], LinuxProcessMemory::kForcedWritesRefused);
}

TEST_F(LinuxProcessMemoryTest, ReadsFailOnAnInaccessiblePageAndSayWhatMoved) {
    calls->bytesAt[0x140003000] = std::vector<std::byte>(2, std::byte{7});
    std::array<std::byte, 4> out{};
    EXPECT_FALSE(memory.read(0x140003000, out, moved)) << "two of four bytes";
    EXPECT_EQ(moved, 2u);
    EXPECT_FALSE(memory.read(0x150000000, out, moved));
    EXPECT_EQ(moved, 0u);
    calls->bytesAt[0x140003000] = std::vector<std::byte>(4, std::byte{7});
    EXPECT_TRUE(memory.read(0x140003000, out, moved));
    EXPECT_EQ(moved, 4u);
}

TEST_F(LinuxProcessMemoryTest, AProtectionChangeIsMootAndSaysWhatThePageAllows) {
    struct Case {
        uint64_t address;
        bool answered;
        uint32_t previous;
    };
    const Case cases[] = {
        {0x140001800, true, 0x20},  // code
        {0x140002000, true, 0x02},  // read-only
        {0x140003FFC, true, 0x04},  // data
        {0x160000000, true, 0x02},  // a shared view: said as it is; a write there is refused
        {0x150000000, false, 0},    // allows nothing
        {0x170000000, false, 0},    // nothing mapped
    };
    for (const Case& c : cases) {
        calls->calls.clear();
        uint32_t previous = 0;
        EXPECT_EQ(memory.protect(c.address, 0x40, previous), c.answered) << std::hex << c.address;
        EXPECT_EQ(previous, c.previous) << std::hex << c.address;
        EXPECT_EQ(calls->calls, (Calls{{Op::MapsUpTo, c.address, 0}})) << "only looked at, never changed";
    }
}

TEST_F(LinuxProcessMemoryTest, RegionsAndModulesComeFromMapsAndTheHeadersInMemory) {
    calls->mapsText = linuxFixture("demogame.maps");
    const std::string header = linuxFixture("demogame.exe.header");
    std::vector<std::byte> bytes(header.size());
    std::memcpy(bytes.data(), header.data(), header.size());
    calls->bytesAt[0x140000000] = bytes;

    MemoryRegion region;
    ASSERT_TRUE(memory.query(0x140002000, region));
    EXPECT_EQ(region.type, MemoryRegion::kImage);
    EXPECT_EQ(region.allocationBase, 0x140000000u);
    EXPECT_FALSE(memory.query(0x7FFFFFFFF000, region));

    const auto modules = memory.modules();
    ASSERT_TRUE(modules);
    ASSERT_EQ(modules->size(), 1u); // the other files' headers are not in this fake's memory
    EXPECT_EQ((*modules)[0].name, "demogame.exe");
    EXPECT_EQ((*modules)[0].size, 0x91000u);
    EXPECT_EQ((*modules)[0].pointerBytes, 8u);

    calls->mapsText.reset(); // the game has gone
    EXPECT_FALSE(memory.query(0x140002000, region));
    EXPECT_FALSE(memory.modules());
}

TEST_F(LinuxProcessMemoryTest, AllocationAtAChosenPlaceOrBelow4GiB) {
    uint64_t allocated = 0;
    EXPECT_TRUE(memory.allocate(0x150010000, 0x1234, 0x40, allocated));
    EXPECT_EQ(allocated, 0x150010000u);
    EXPECT_EQ(calls->lastProt, PROT_READ | PROT_WRITE | PROT_EXEC);
    EXPECT_EQ(calls->calls.back(), (FakeGameCalls::Call{Op::MapAt, 0x150010000, 0x10000}));

    // For a 32-bit game: the lowest free granule that holds it, below 4 GiB.
    calls->mapsText = "00010000-00030000 rw-p 00000000 00:00 0\n"
                      "00031000-00040000 rw-p 00000000 00:00 0\n"
                      "00050000-7fff0000 ---p 00000000 00:00 0\n"
                      "7fff0000-80000000 rw-p 00000000 00:00 0\n";
    EXPECT_TRUE(memory.allocate(0, 0x10000, 0x40, allocated));
    EXPECT_EQ(allocated, 0x40000u);
    EXPECT_TRUE(memory.allocate(0, 0x20000, 0x40, allocated));
    EXPECT_EQ(allocated, 0x80000000u);
    calls->mapsText = "00010000-ffff0000 ---p 00000000 00:00 0\n";
    EXPECT_FALSE(memory.allocate(0, 0x20000, 0x40, allocated)) << "no room below 4 GiB";

    EXPECT_FALSE(memory.allocate(0x150010001, 0x1000, 0x40, allocated)) << "not on a granule";
    calls->mapAtAnswer = false;
    EXPECT_FALSE(memory.allocate(0x150010000, 0x1000, 0x40, allocated));
}

} // namespace
