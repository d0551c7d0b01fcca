/*
 * Checks when PadPoller asks which controller slots, with the time passed in as a plain tick count
 * so that no test waits. Connected slots are read at a short interval and all four are searched at
 * a longer one; read() returns the buttons of all controllers joined, and msUntilDue() tells how
 * long the caller may sleep. The fake logs the slots asked.
 */
#include "fakes/FakeGamePads.h"
#include "input/PadPoller.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Slots = std::vector<int>;

// One bit for each button, so the masks of several controllers can be joined with OR.
constexpr PadButtons kA = 1u << 12;
constexpr PadButtons kLB = 1u << 8;
const Slots kEverySlot = {0, 1, 2, 3};

TEST(PadPoller, WithoutControllerSupportNothingIsEverReadOrDue) {
    FakeGamePads none(false);
    PadPoller pads(none);
    EXPECT_EQ(pads.msUntilDue(0), std::nullopt);
    EXPECT_EQ(pads.read(0), 0);
    EXPECT_TRUE(none.reads().empty());
}

TEST(PadPoller, EmptySlotsAreLookedAtFirstAndThenEveryTwoSecondsAcrossTheTickCountWrap) {
    // 0xFFFFFC18 is 1000 below the wrap, so start + 1999 becomes 999. Comparing times directly
    // would fail there; the unsigned difference is still 1999.
    for (const uint32_t start : {1000u, 0xFFFFFC18u}) { // the second wraps 1000 ms in
        SCOPED_TRACE(start);
        FakeGamePads gamePads;
        PadPoller pads(gamePads);
        EXPECT_EQ(pads.msUntilDue(start), 0u);
        EXPECT_EQ(pads.read(start), 0);
        EXPECT_EQ(gamePads.takeReads(), kEverySlot);
        EXPECT_FALSE(pads.anyConnected());

        EXPECT_EQ(pads.msUntilDue(start + 1), PadPoller::kSearchIntervalMs - 1);
        EXPECT_EQ(pads.read(start + 1999), 0); // early: no slot is asked
        EXPECT_TRUE(gamePads.takeReads().empty());
        EXPECT_EQ(pads.msUntilDue(start + 1999), 1u);
        EXPECT_EQ(pads.msUntilDue(start + 2000), 0u);
        EXPECT_EQ(pads.read(start + 2000), 0);
        EXPECT_EQ(gamePads.takeReads(), kEverySlot);
    }
}

TEST(PadPoller, AConnectedControllerIsReadEveryTenMillisecondsAndItsKeysCountWithEveryOther) {
    FakeGamePads gamePads;
    gamePads.plug(1, kA);
    PadPoller pads(gamePads);
    EXPECT_EQ(pads.read(0), kA);
    EXPECT_EQ(gamePads.takeReads(), kEverySlot);
    EXPECT_TRUE(pads.anyConnected());

    EXPECT_EQ(pads.msUntilDue(3), PadPoller::kReadIntervalMs - 3);
    gamePads.plug(3, kLB); // found at the next search, not before
    EXPECT_EQ(pads.read(10), kA);
    // Slot 3 is already plugged in, but between searches just the connected slot is asked.
    EXPECT_EQ(gamePads.takeReads(), Slots{1});
    EXPECT_EQ(pads.read(2000), kA | kLB);
    EXPECT_EQ(gamePads.takeReads(), kEverySlot);
    EXPECT_EQ(pads.read(2010), kA | kLB);
    EXPECT_EQ(gamePads.takeReads(), (Slots{1, 3}));
}

TEST(PadPoller, AnUnpluggedControllerHasItsKeysUpAndIsFoundAgainWhenPluggedIn) {
    FakeGamePads gamePads;
    gamePads.plug(0, kA | kLB);
    PadPoller pads(gamePads);
    ASSERT_EQ(pads.read(0), kA | kLB);
    gamePads.unplug(0);
    EXPECT_EQ(pads.read(10), 0);
    EXPECT_FALSE(pads.anyConnected());
    // The next search counts from the one at 0, not from the loss at 10, which leaves 1990 ms.
    EXPECT_EQ(pads.msUntilDue(10), PadPoller::kSearchIntervalMs - 10);

    gamePads.plug(0, kA);
    EXPECT_EQ(pads.read(20), 0); // not looked at before the search
    EXPECT_EQ(pads.read(2000), kA);
    EXPECT_TRUE(pads.anyConnected());
}

} // namespace
