#include "process/CaveAllocation.h"

#include "fakes/FakeProcessMemory.h"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr uint64_t kModule = 0x140000000;
constexpr uint64_t kSite = kModule + 0x1000;

uint64_t distance(uint64_t a, uint64_t b) {
    return a > b ? a - b : b - a;
}

} // namespace

TEST(CaveAllocationTest, TakesTheFreeRegionNearestTheSitesWithinReach) {
    FakeProcessMemory memory;
    memory.map(kModule, std::vector<uint8_t>(0x3000, 0));
    // Below the module: reserved right up to it, free further down.
    memory.setRegion({0x13F000000, 0x1000000, 0x13F000000, MemoryRegion::kReserve, 0, MemoryRegion::kPrivate});
    const std::array<uint64_t, 2> sites{kSite, kSite + 0x800};
    const auto result = allocateCave(memory, sites, 100, 64);
    ASSERT_TRUE(std::holds_alternative<AllocatedCave>(result)) << std::get<std::string>(result);
    const AllocatedCave cave = std::get<AllocatedCave>(result);
    EXPECT_EQ(cave.address, kModule + 0x10000) << "the first free granule above the module";
    EXPECT_GE(cave.size, 100u);
    EXPECT_EQ(cave.address % kAllocationGranularity, 0u);
    EXPECT_EQ(memory.protectionAt(cave.address), 0x40u) << "executable";
}

TEST(CaveAllocationTest, TriesTheNextCandidateWhenTheSystemRefusesOne) {
    FakeProcessMemory memory;
    memory.map(kModule, std::vector<uint8_t>(0x3000, 0));
    memory.map(kModule + 0x10000, {1}); // taken, though the region looked free a moment ago
    const std::array<uint64_t, 1> sites{kSite};
    const auto result = allocateCave(memory, sites, 0x100, 64);
    ASSERT_TRUE(std::holds_alternative<AllocatedCave>(result));
    EXPECT_LT(distance(std::get<AllocatedCave>(result).address, kSite), uint64_t{0x7FF00000});
}

TEST(CaveAllocationTest, SaysSoWhenNothingInReachIsFreeAndNeverGoesFurther) {
    FakeProcessMemory memory;
    memory.map(kModule, std::vector<uint8_t>(0x3000, 0));
    // Everything within 2 GiB either way is reserved; far above is free.
    memory.setRegion({0, kModule, 0, MemoryRegion::kReserve, 0, MemoryRegion::kPrivate});
    memory.setRegion({kModule + 0x3000, 0x100000000, kModule + 0x3000, MemoryRegion::kReserve, 0,
                      MemoryRegion::kPrivate});
    const std::array<uint64_t, 1> sites{kSite};
    const auto result = allocateCave(memory, sites, 0x100, 64);
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_EQ(std::get<std::string>(result), "нет свободной памяти в пределах 2 ГБ от места вставки");
    for (const auto& call : memory.takeCalls()) {
        EXPECT_NE(call.op, FakeProcessMemory::Op::Allocate) << "nothing allocated out of reach";
    }
}

TEST(CaveAllocationTest, SitesTooFarApartForOneCaveAreRefused) {
    FakeProcessMemory memory;
    const std::array<uint64_t, 2> sites{0x10000000, 0x7FF000000000};
    EXPECT_TRUE(std::holds_alternative<std::string>(allocateCave(memory, sites, 0x100, 64)));
}

TEST(CaveAllocationTest, ThirtyTwoBitCodeTakesWhatTheSystemGives) {
    FakeProcessMemory memory;
    memory.nextAnywhere = 0x30000000;
    const std::array<uint64_t, 1> sites{0x401000};
    const auto result = allocateCave(memory, sites, 0x20, 32);
    ASSERT_TRUE(std::holds_alternative<AllocatedCave>(result));
    EXPECT_EQ(std::get<AllocatedCave>(result).address, 0x30000000u);
    memory.refuseAllocations = true;
    EXPECT_TRUE(std::holds_alternative<std::string>(allocateCave(memory, sites, 0x20, 32)));
}

// Memory the system gives and the cave refuses goes back at once: none of it
// stays in the game.
TEST(CaveAllocationTest, MemoryRefusedIsGivenBack) {
    struct Case {
        const char* what;
        unsigned bits;
        uint64_t given; // where every allocation lands, whatever was asked
    };
    for (const Case c : {Case{"32-bit code given memory above 4 GiB", 32, 0x200000000},
                         Case{"64-bit code given memory elsewhere than asked", 64, 0x7FF000000000}}) {
        FakeProcessMemory memory;
        memory.map(kModule, std::vector<uint8_t>(0x3000, 0));
        memory.allocateAt = c.given;
        const std::array<uint64_t, 1> sites{c.bits == 32 ? uint64_t{0x401000} : kSite};
        const auto result = allocateCave(memory, sites, 0x100, c.bits);
        EXPECT_TRUE(std::holds_alternative<std::string>(result)) << c.what;
        size_t allocations = 0;
        for (const auto& call : memory.takeCalls()) {
            allocations += call.op == FakeProcessMemory::Op::Allocate ? 1 : 0;
        }
        ASSERT_GE(allocations, 1u) << c.what;
        EXPECT_EQ(memory.released, std::vector<uint64_t>(allocations, c.given)) << c.what;
        EXPECT_EQ(memory.peek(c.given, 1)[0], 0xEE) << c.what << ": nothing left mapped there";
    }
}
