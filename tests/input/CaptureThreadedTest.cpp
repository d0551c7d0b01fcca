// Capture runs on their own thread, stepped by a hand-moved clock. Run under
// ThreadSanitizer by the native-tsan build.
#include "fakes/FakeCaptureView.h"
#include "fakes/FakeGamePads.h"
#include "fakes/FakeKeyboard.h"
#include "fakes/FakeWindows.h"
#include "fakes/ManualClock.h"
#include "input/CapturePoller.h"
#include "input/CaptureThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

constexpr NativeWindow kDialog = 0x4242;
constexpr int32_t kFailed = static_cast<int32_t>(0x80004005U);

[[nodiscard]] size_t countOf(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

class CaptureThreaded : public ::testing::Test {
protected:
    // Straight-through time unless a test steps it.
    explicit CaptureThreaded(bool advanceOnSleep = true) : clock(1000, advanceOnSleep) { keyboard.clock = &clock; }

    FakeKeyboard keyboard;
    FakeGamePads gamePads;
    FakeMessageBoxes boxes;
    FakeCaptureView view;
    HotkeyBinding binding{2, {0x1D, 0x3B}}; // LCTRL F1 before the run
    ManualClock clock;
    CapturePoller poller{keyboard, boxes, "trainer", binding, view};
};

class CaptureThreadedStepped : public CaptureThreaded {
protected:
    CaptureThreadedStepped() : CaptureThreaded(false) {}
};

TEST_F(CaptureThreaded, ARunHidesTheButtonsFollowsTheKeysForThreeSecondsAndShowsThemAgain) {
    keyboard.hold({0x11, 0x10}); // W and Q held from before the run
    CaptureThread capture(poller, gamePads, view, clock);
    ASSERT_TRUE(capture.start(kDialog));
    view.waitForShown();
    capture.stop();

    EXPECT_FALSE(capture.running());
    EXPECT_EQ(binding, (HotkeyBinding{2, {0x10, 0x11}}));
    EXPECT_EQ(view.events(), (Events{"hide", "text: Q  W ", "show"}));

    const auto calls = keyboard.calls();
    EXPECT_EQ(calls.front(), "DirectInputCreate");
    EXPECT_EQ(countOf(calls, "BufferEvents"), 1u);
    EXPECT_EQ(countOf(calls, "GetDeviceState"), 1u); // once at the start: then it follows the events
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"Unacquire", "Release device", "Release input"}));
    EXPECT_EQ(keyboard.levelWindow, kDialog);
    EXPECT_EQ(keyboard.levelFlags, 10u);
    EXPECT_EQ(clock.now(), 1000u + CaptureThread::kRunLengthMs);
}

TEST_F(CaptureThreadedStepped, ShortPressesShowAndTheKeysDownAtTheEndAreTheBinding) {
    CaptureThread capture(poller, gamePads, view, clock);
    ASSERT_TRUE(capture.start(kDialog));
    clock.waitForSleeps(2); // the first look for controllers, then waiting for keys
    keyboard.press(0x1E);   // A tapped, far shorter than a tenth of a second
    keyboard.release(0x1E);
    clock.waitForSleeps(3);
    keyboard.press(0x3F); // F5, held to the end
    clock.waitForSleeps(4);
    EXPECT_TRUE(capture.running());
    clock.advance(CaptureThread::kRunLengthMs);
    view.waitForShown();

    EXPECT_EQ(view.events(), (Events{"hide", "text:", "text: A ", "text:", "text: F5 ", "show"}));
    EXPECT_EQ(binding.count, 1);
    EXPECT_EQ(binding.keys[0], 0x3F);
}

TEST_F(CaptureThreadedStepped, KeysReleasedBeforeTheEndLeaveNoHotkey) {
    CaptureThread capture(poller, gamePads, view, clock);
    ASSERT_TRUE(capture.start(kDialog));
    clock.waitForSleeps(2);
    keyboard.press(0x1D);
    keyboard.press(0x3B);
    keyboard.release(0x3B);
    keyboard.release(0x1D);
    clock.waitForSleeps(3);
    clock.advance(CaptureThread::kRunLengthMs);
    view.waitForShown();
    EXPECT_EQ(binding.count, 0);
    EXPECT_EQ(view.events().at(3), "text: LCTRL  F1 "); // it was shown on its way
}

TEST_F(CaptureThreadedStepped, AControllerIsFollowedToo) {
    gamePads.plug(1);
    CaptureThread capture(poller, gamePads, view, clock);
    ASSERT_TRUE(capture.start(kDialog));
    clock.waitForSleeps(2);
    gamePads.press(1, (1u << 8) | (1u << 9)); // LB and RB
    clock.advance(10);
    clock.waitForSleeps(3);
    clock.advance(CaptureThread::kRunLengthMs);
    view.waitForShown();
    EXPECT_EQ(binding, (HotkeyBinding{2, {kPadKeyFirst + 8, kPadKeyFirst + 9}}));
    EXPECT_EQ(view.events().at(2), "text: PAD_LB  PAD_RB ");
}

TEST_F(CaptureThreaded, AKeyboardThatCannotBeOpenedLeavesTheBindingAndStillWaitsOutTheRun) {
    keyboard.createInputResult = kFailed;
    keyboard.createInputFills = false;
    CaptureThread capture(poller, gamePads, view, clock);
    ASSERT_TRUE(capture.start(kDialog));
    view.waitForShown();
    capture.stop();

    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Error - DirectInputCreate");
    EXPECT_EQ(keyboard.calls(), (std::vector<std::string>{"DirectInputCreate"}));
    EXPECT_EQ(clock.now(), 1000u + CaptureThread::kRunLengthMs);
    EXPECT_EQ(view.events(), (Events{"hide", "show"}));
    EXPECT_EQ(binding, (HotkeyBinding{2, {0x1D, 0x3B}}));
}

TEST_F(CaptureThreaded, AKeyboardWithoutKeyEventsIsReadWholeEveryTenthOfASecond) {
    keyboard.bufferEventsResult = kFailed;
    keyboard.hold({0x1E});
    CaptureThread capture(poller, gamePads, view, clock);
    ASSERT_TRUE(capture.start(kDialog));
    view.waitForShown();
    capture.stop();
    EXPECT_TRUE(boxes.boxes.empty());
    // At the start (twice: once more when the controllers are first looked at) and every 100 ms.
    EXPECT_EQ(countOf(keyboard.calls(), "GetDeviceState"), 32u);
    EXPECT_EQ(binding, (HotkeyBinding{1, {0x1E, 0x3B}}));
}

TEST_F(CaptureThreadedStepped, StopEndsARunAtOnceClosesThePollerAndShowsTheButtons) {
    keyboard.hold({0x1E});
    CaptureThread capture(poller, gamePads, view, clock);
    ASSERT_TRUE(capture.start(kDialog));
    clock.waitForSleeps(2);
    EXPECT_TRUE(capture.running());
    capture.stop(); // while it waits for keys

    EXPECT_FALSE(capture.running());
    const auto calls = keyboard.calls();
    EXPECT_EQ(calls.back(), "Release input");
    EXPECT_EQ(view.events().back(), "show");
    EXPECT_EQ(binding, (HotkeyBinding{1, {0x1E, 0x3B}}));
    EXPECT_EQ(clock.now(), 1000u);
}

TEST_F(CaptureThreadedStepped, ASecondRunIsRefusedWhileOneGoesOn) {
    CaptureThread capture(poller, gamePads, view, clock);
    ASSERT_TRUE(capture.start(kDialog));
    clock.waitForSleeps(1);
    EXPECT_FALSE(capture.start(kDialog));
    capture.stop();
    EXPECT_EQ(countOf(keyboard.calls(), "DirectInputCreate"), 1u);

    // Once it has ended, a new run may start.
    ASSERT_TRUE(capture.start(kDialog));
    clock.waitForSleeps(3);
    capture.stop();
    EXPECT_EQ(countOf(keyboard.calls(), "DirectInputCreate"), 2u);
    view.waitForShown(2);
}

TEST_F(CaptureThreadedStepped, DestroyingTheOwnerStopsAndJoinsTheRun) {
    {
        CaptureThread capture(poller, gamePads, view, clock);
        ASSERT_TRUE(capture.start(kDialog));
        clock.waitForSleeps(1);
    }
    EXPECT_EQ(keyboard.calls().back(), "Release input");
    EXPECT_EQ(view.events().back(), "show");
}

} // namespace
