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
