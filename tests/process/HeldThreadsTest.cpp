#include "process/HeldThreads.h"

#include "fakes/FakeTargetThreads.h"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr std::array<CodeRange, 2> kRanges{CodeRange{0x401000, 7}, CodeRange{0x402000, 2}};

} // namespace

// A thread stands in the way only strictly inside the bytes: on their first
// byte it runs the new bytes from their start, past their end it never meets them.
TEST(HeldThreadsTest, OnlyAThreadInsideTheBytesStandsInTheWay) {
    struct Case {
        uint64_t at;
        bool inTheWay;
    };
    for (const Case c : {Case{0x401000, false}, Case{0x401001, true}, Case{0x401006, true}, Case{0x401007, false},
                         Case{0x400FFF, false}, Case{0x402001, true}, Case{0x402002, false}}) {
        FakeTargetThreads threads;
        threads.stands = {{0x7FF000, c.at}};
        const HeldThreads held(&threads, kRanges, HoldPatience{1, {}});
        EXPECT_EQ(held.result(), c.inTheWay ? MemoryResult::CodeInUse : MemoryResult::Done) << std::hex << c.at;
        EXPECT_EQ(threads.holding(), !c.inTheWay) << std::hex << c.at;
    }
}

// Held while the object lives; a thread in the way is let go, the game runs a
// moment, and the threads are held again, up to the patience's tries.
TEST(HeldThreadsTest, HoldsAgainUntilTheWayIsClearAndLetsGoAtTheEnd) {
    FakeTargetThreads threads;
    threads.stands = {{0x401003}, {0x402001}, {0x401000}};
    int runs = 0;
    {
        const HeldThreads held(&threads, kRanges, HoldPatience{5, [&] { ++runs; }});
        EXPECT_EQ(held.result(), MemoryResult::Done);
        EXPECT_EQ(held.holds(), 3u);
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(threads.releases(), 2);
        EXPECT_TRUE(threads.holding());
    }
    EXPECT_FALSE(threads.holding());
    EXPECT_EQ(threads.releases(), 3);
}

TEST(HeldThreadsTest, GivesUpAfterItsTriesWithNothingHeld) {
    FakeTargetThreads threads;
    threads.stands = {{0x401003}};
    int runs = 0;
    {
        const HeldThreads held(&threads, kRanges, HoldPatience{4, [&] { ++runs; }});
        EXPECT_EQ(held.result(), MemoryResult::CodeInUse);
        EXPECT_FALSE(threads.holding());
    }
    EXPECT_EQ(threads.holds(), 4);
    EXPECT_EQ(threads.releases(), 4) << "nothing let go twice";
    EXPECT_EQ(runs, 3);
}

TEST(HeldThreadsTest, ThreadsThatCannotBeHeldAreSaidAndNeverLetGo) {
    FakeTargetThreads threads;
    threads.refuse = true;
    {
        const HeldThreads held(&threads, kRanges, HoldPatience{});
        EXPECT_EQ(held.result(), MemoryResult::ThreadsNotHeld);
    }
    EXPECT_EQ(threads.holds(), 1);
    EXPECT_EQ(threads.releases(), 0) << "the backend left none held";

    const HeldThreads none(nullptr, kRanges, HoldPatience{});
    EXPECT_EQ(none.result(), MemoryResult::Done) << "a game without threads to hold is written as it is";
}
