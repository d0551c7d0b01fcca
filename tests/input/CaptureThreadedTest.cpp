// Capture runs on their own thread, stepped by a hand-moved clock. Run under
// ThreadSanitizer by the native-tsan build.
#include "fakes/FakeCaptureView.h"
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
    explicit CaptureThreaded(bool advanceOnSleep = true) : clock(1000, advanceOnSleep) {}

    FakeKeyboard keyboard;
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

TEST_F(CaptureThreaded, ARunHidesTheButtonsReadsThirtyTimesAndShowsThemAgain) {
    keyboard.hold({0x11, 0x10}); // W and Q held throughout
    CaptureThread capture(poller, view, clock);
    ASSERT_TRUE(capture.start(kDialog));
    view.waitForShown();
    capture.stop();

    EXPECT_FALSE(capture.running());
    EXPECT_EQ(binding, (HotkeyBinding{2, {0x10, 0x11}}));
    const Events events = view.events();
    ASSERT_EQ(events.size(), 32u);
    EXPECT_EQ(events.front(), "hide");
    EXPECT_EQ(events[1], "text: Q  W ");
    EXPECT_EQ(events.back(), "show");

    const auto calls = keyboard.calls();
    EXPECT_EQ(calls.front(), "DirectInputCreate");
    EXPECT_EQ(countOf(calls, "GetDeviceState"), 30u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"Unacquire", "Release device", "Release input"}));
    EXPECT_EQ(keyboard.levelWindow, kDialog);
    EXPECT_EQ(keyboard.levelFlags, 10u);
    EXPECT_EQ(clock.sleeps(), 30);
    EXPECT_EQ(clock.now(), 1000u + 30 * 100);
}

TEST_F(CaptureThreaded, TheLastSuccessfulReadIsTheResult) {
    struct Case {
        const char* name;
        std::vector<FakeKeyboard::Read> lastReads; // after 27 reads with A down
        HotkeyBinding binding;
    };
    const Case cases[] = {
        {"keys released before the end: no hotkey", {{0, {0x1E}}, {0, {0x1E}}, {0, {}}}, HotkeyBinding{}},
        {"a failed last read keeps the one before", {{0, {0x1E}}, {0, {0x2C}}, {kFailed, {}}},
         HotkeyBinding{1, {0x2C}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyboard keys;
        FakeCaptureView shown;
        ManualClock time(0, true);
        HotkeyBinding edited{2, {0x1D, 0x3B}};
        CapturePoller capturePoller(keys, boxes, "trainer", edited, shown);
        for (int i = 0; i < 27; ++i) {
            keys.scriptRead({0, {0x1E}});
        }
        for (const auto& r : c.lastReads) {
            keys.scriptRead(r);
        }
        CaptureThread capture(capturePoller, shown, time);
        ASSERT_TRUE(capture.start(kDialog));
        shown.waitForShown();
        capture.stop();
        EXPECT_EQ(edited.count, c.binding.count);
        EXPECT_TRUE(std::equal(edited.keys, edited.keys + edited.count, c.binding.keys));
    }
}

TEST_F(CaptureThreaded, AKeyboardThatCannotBeOpenedLeavesTheBindingAndStillWaitsOutTheRun) {
    keyboard.createInputResult = kFailed;
    keyboard.createInputFills = false;
    CaptureThread capture(poller, view, clock);
    ASSERT_TRUE(capture.start(kDialog));
    view.waitForShown();
    capture.stop();

    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Error - DirectInputCreate");
    EXPECT_EQ(keyboard.calls(), (std::vector<std::string>{"DirectInputCreate"}));
    EXPECT_EQ(clock.sleeps(), 30);
    EXPECT_EQ(view.events(), (Events{"hide", "show"}));
    EXPECT_EQ(binding, (HotkeyBinding{2, {0x1D, 0x3B}}));
}

TEST_F(CaptureThreadedStepped, StopEndsARunAtOnceClosesThePollerAndShowsTheButtons) {
    keyboard.hold({0x1E});
    CaptureThread capture(poller, view, clock);
    ASSERT_TRUE(capture.start(kDialog));
    clock.waitForSleeps(1);
    for (int i = 2; i <= 5; ++i) {
        clock.advance(100);
        clock.waitForSleeps(i);
    }
    EXPECT_TRUE(capture.running());
    capture.stop(); // while the fifth sleep waits

    EXPECT_FALSE(capture.running());
    const auto calls = keyboard.calls();
    EXPECT_EQ(countOf(calls, "GetDeviceState"), 5u);
    EXPECT_EQ(calls.back(), "Release input");
    EXPECT_EQ(view.events().back(), "show");
    EXPECT_EQ(binding, (HotkeyBinding{1, {0x1E, 0x3B}}));
}

TEST_F(CaptureThreadedStepped, ASecondRunIsRefusedWhileOneGoesOn) {
    CaptureThread capture(poller, view, clock);
    ASSERT_TRUE(capture.start(kDialog));
    clock.waitForSleeps(1);
    EXPECT_FALSE(capture.start(kDialog));
    capture.stop();
    EXPECT_EQ(countOf(keyboard.calls(), "DirectInputCreate"), 1u);

    // Once it has ended, a new run may start.
    ASSERT_TRUE(capture.start(kDialog));
    clock.waitForSleeps(2);
    capture.stop();
    EXPECT_EQ(countOf(keyboard.calls(), "DirectInputCreate"), 2u);
    view.waitForShown(2);
}

TEST_F(CaptureThreadedStepped, DestroyingTheOwnerStopsAndJoinsTheRun) {
    {
        CaptureThread capture(poller, view, clock);
        ASSERT_TRUE(capture.start(kDialog));
        clock.waitForSleeps(1);
    }
    EXPECT_EQ(keyboard.calls().back(), "Release input");
    EXPECT_EQ(view.events().back(), "show");
}

} // namespace
