// The hotkey thread's turns, stepped one by one on a clock that every wait
// moves on by itself (as a thread that nothing wakes early would see it).
#include "engine/HotkeyCycle.h"
#include "engine/HotkeyFixture.h"

#include <algorithm>

namespace {

constexpr uint8_t kLCtrl = 0x1D;
constexpr uint8_t kF1 = 0x3B;
constexpr KeyCode kPadUp = kPadKeyFirst + 0;
constexpr KeyCode kPadLB = kPadKeyFirst + 8;
constexpr PadButtons kLB = 1u << 8;
constexpr PadButtons kUp = 1u << 0;
constexpr int32_t kFailed = static_cast<int32_t>(0x80004005U);

using Waits = std::vector<int64_t>;

[[nodiscard]] int countOf(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

class HotkeyCycleTest : public HotkeyFixture {
protected:
    HotkeyCycleTest() : HotkeyFixture(true) {}

    // Turns as long as the next would wake no later than `ms` after the start
    // (or is woken by a key); the times the row fired at.
    std::vector<uint32_t> turnUntil(HotkeyCycle& cycle, uint32_t ms) {
        std::vector<uint32_t> firedAt;
        while (clock.now() - kStart + cycle.waitMs(clock.now()) <= ms) {
            EXPECT_TRUE(cycle.run());
            for (size_t i = fired().size(); i > 0; --i) {
                firedAt.push_back(clock.now() - kStart);
            }
        }
        return firedAt;
    }
};

TEST_F(HotkeyCycleTest, IdleItWaitsForKeysAndWakesOnlyToLookForAControllerEveryTwoSeconds) {
    loadRows({bind({kLCtrl, kF1})});
    HotkeyCycle cycle(poller, pads, clock);
    turnUntil(cycle, 6000);
    // The first turn looks at once (keys held at the start count, after the
    // events that may wait already) and looks for controllers.
    EXPECT_EQ(keyboard.waits(), (Waits{0, 2000, 2000, 2000}));
    EXPECT_EQ(keyboard.takeCalls(), (std::vector<std::string>{"GetDeviceData", "GetDeviceState"}));
    EXPECT_EQ(gamePads.reads().size(), 4u * 4);
}

TEST_F(HotkeyCycleTest, WithoutControllerSupportNothingWakesAnIdleThread) {
    FakeGamePads none(false);
    PadPoller noPads(none);
    loadRows({bind({kLCtrl, kF1})});
    HotkeyCycle cycle(poller, noPads, clock);
    ASSERT_TRUE(cycle.run());
    ASSERT_TRUE(cycle.run());
    EXPECT_EQ(keyboard.waits(), (Waits{0, HotkeyCycle::kLongestWaitMs}));
}

TEST_F(HotkeyCycleTest, AKeyEventWakesItAndTheChordFiresAtOnce) {
    loadRows({bind({kLCtrl, kF1})});
    HotkeyCycle cycle(poller, pads, clock);
    turnUntil(cycle, 500);
    keyboard.press(kLCtrl);
    keyboard.press(kF1);
    const uint32_t pressedAt = clock.now();
    ASSERT_TRUE(cycle.run());
    EXPECT_EQ(clock.now(), pressedAt); // woken, not timed out
    EXPECT_EQ(fired(), std::vector<int>{0});
}

TEST_F(HotkeyCycleTest, HeldKeysAreLookedAtWhenTheirRowMayFireAgainEverySecondAndATenth) {
    loadRows({bind({kLCtrl, kF1})});
    HotkeyCycle cycle(poller, pads, clock);
    keyboard.press(kLCtrl);
    keyboard.press(kF1);
    EXPECT_EQ(turnUntil(cycle, 3000), (std::vector<uint32_t>{0, 1100, 2200}));
    // The press and the first look at once, then the repeat, the controllers' search, the repeat.
    EXPECT_EQ(keyboard.waits(), (Waits{0, 1100, 900, 200}));
    EXPECT_EQ(countOf(keyboard.calls(), "GetDeviceState"), 3);

    // Released: the look at the repeat's time finds nothing held, and the thread goes back to waiting.
    keyboard.release(kF1);
    keyboard.release(kLCtrl);
    const size_t before = keyboard.waits().size();
    EXPECT_EQ(turnUntil(cycle, 8000), std::vector<uint32_t>{});
    const Waits waits = keyboard.waits();
    EXPECT_EQ(Waits(waits.begin() + static_cast<std::ptrdiff_t>(before), waits.end()),
              (Waits{1100, 1100, 700, 2000, 2000}));
}

TEST_F(HotkeyCycleTest, AChordHeldAgainBeforeItsGuardIsOverFiresOnceTheGuardIsOver) {
    loadRows({bind({kLCtrl, kF1})});
    HotkeyCycle cycle(poller, pads, clock);
    turnUntil(cycle, 1);
    keyboard.press(kLCtrl);
    keyboard.press(kF1);
    keyboard.release(kF1);
    keyboard.release(kLCtrl);
    ASSERT_TRUE(cycle.run()); // a tap: fired
    EXPECT_EQ(fired(), std::vector<int>{0});
    const uint32_t tapped = clock.now();
    clock.advance(400);
    keyboard.press(kLCtrl);
    keyboard.press(kF1); // held within the guard: nothing now
    std::vector<uint32_t> firedAt;
    while (clock.now() - tapped < 2000) {
        ASSERT_TRUE(cycle.run());
        if (!fired().empty()) {
            firedAt.push_back(clock.now() - tapped);
        }
    }
    EXPECT_EQ(firedAt, std::vector<uint32_t>{1100});
}

TEST_F(HotkeyCycleTest, AKeyboardWithoutKeyEventsIsReadWholeEveryTenthOfASecond) {
    keyboard.bufferEventsResult = kFailed; // the device keeps no events: nothing to report
    loadRows({bind({kLCtrl, kF1})});
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_TRUE(poller.opened());
    ASSERT_FALSE(poller.followsEvents());
    HotkeyCycle cycle(poller, pads, clock);
    keyboard.hold({kLCtrl, kF1});
    EXPECT_EQ(turnUntil(cycle, 2300), (std::vector<uint32_t>{0, 1100, 2200}));
    EXPECT_EQ(countOf(keyboard.calls(), "GetDeviceState"), 24); // at 0, 100, ..., 2300 ms
    EXPECT_TRUE(keyboard.waits().empty()); // it sleeps on the clock instead
}

TEST_F(HotkeyCycleTest, AConnectedControllerIsReadEveryTenMillisecondsAndItsChordFires) {
    loadRows({bind({kPadLB, kPadUp})});
    gamePads.plug(2, kLB);
    HotkeyCycle cycle(poller, pads, clock);
    turnUntil(cycle, 100);
    EXPECT_EQ(keyboard.waits().back(), 10);
    gamePads.press(2, kLB | kUp);
    const std::vector<uint32_t> firedAt = turnUntil(cycle, 200);
    EXPECT_EQ(firedAt, std::vector<uint32_t>{110}); // the next read, 10 ms on
}

TEST_F(HotkeyCycleTest, AStopEndsTheWait) {
    loadRows({bind({kLCtrl, kF1})});
    HotkeyCycle cycle(poller, pads, clock);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(cycle.run(stop.get_token()));
    EXPECT_EQ(fired(), std::vector<int>{});
}

} // namespace
