#include "fakes/FakeCaptureView.h"
#include "fakes/FakeKeyboard.h"
#include "fakes/FakeWindows.h"
#include "input/CapturePoller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kFailed = static_cast<int32_t>(0x80004005U);

// The binding with bytes on either side, to see that nothing is written outside it.
struct GuardedBinding {
    uint8_t before[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    HotkeyBinding binding;
    uint8_t after[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
};

class CapturePollerTest : public ::testing::Test {
protected:
    CapturePollerTest() { EXPECT_TRUE(poller.open(1, false, false)); }

    [[nodiscard]] std::vector<KeyCode> keys() const {
        const HotkeyBinding& b = guarded.binding;
        return {b.keys, b.keys + b.count};
    }

    FakeKeyboard keyboard;
    FakeMessageBoxes boxes;
    FakeCaptureView view;
    GuardedBinding guarded;
    CapturePoller poller{keyboard, boxes, "trainer", guarded.binding, view};
};

TEST_F(CapturePollerTest, EachReadBecomesTheBindingInAscendingOrderAndShowsTheNames) {
    struct Case {
        const char* name;
        std::vector<uint8_t> down; // in the order the keys were pressed
        std::vector<KeyCode> binding;
        std::string text;
    };
    const Case cases[] = {
        {"A, then LCTRL", {0x1E, 0x1D}, {0x1D, 0x1E}, " LCTRL  A "},
        {"LCTRL and F1", {0x3B, 0x1D}, {0x1D, 0x3B}, " LCTRL  F1 "},
        {"a code without a name", {0x54}, {0x54}, " ??? "},
        {"nothing down", {}, {}, ""},
        {"nine keys down: the first seven are kept, all are named",
         {0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11, 0x10},
         {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16},
         " Q  W  E  R  T  Y  U  I  O "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keyboard.scriptRead({0, c.down});
        poller.look();

        EXPECT_EQ(keys(), c.binding);
        EXPECT_EQ(view.events().back(), "text:" + c.text);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(guarded.before[i], 0xAA);
            EXPECT_EQ(guarded.after[i], 0xAA);
        }
    }
}

TEST_F(CapturePollerTest, PlacesBeyondTheCountKeepTheirOldCodes) {
    guarded.binding = HotkeyBinding{7, {1, 2, 3, 4, 5, 6, 7}};
    keyboard.scriptRead({0, {0x39}});
    poller.look();
    EXPECT_EQ(guarded.binding, (HotkeyBinding{1, {0x39, 2, 3, 4, 5, 6, 7}}));
}

TEST_F(CapturePollerTest, AFailedReadKeepsWhatThePreviousReadLeft) {
    keyboard.scriptRead({0, {0x10, 0x11}});
    keyboard.scriptRead({kFailed, {}});
    poller.look();
    poller.look();

    EXPECT_EQ(keys(), (std::vector<KeyCode>{0x10, 0x11}));
    EXPECT_EQ(view.events(), (std::vector<std::string>{"text: Q  W "}));
}

TEST_F(CapturePollerTest, EveryKeyThatGoesDownOrUpIsShownEvenBetweenTwoReads) {
    keyboard.press(0x1D);
    keyboard.press(0x3B);
    keyboard.release(0x3B);
    keyboard.release(0x1D);
    keyboard.press(0x10);
    poller.update();
    EXPECT_EQ(view.events(), (std::vector<std::string>{"text: LCTRL ", "text: LCTRL  F1 ", "text: LCTRL ", "text:",
                                                       "text: Q "}));
    EXPECT_EQ(keys(), std::vector<KeyCode>{0x10});
}

TEST_F(CapturePollerTest, ControllerKeysFollowTheKeyboardsInTheBinding) {
    keyboard.press(0x1D);
    poller.update();
    poller.setPadButtons((1u << 8) | (1u << 0)); // LB and the D-pad's up
    EXPECT_EQ(keys(), (std::vector<KeyCode>{0x1D, kPadKeyFirst + 0, kPadKeyFirst + 8}));
    EXPECT_EQ(view.events().back(), "text: LCTRL  PAD_UP  PAD_LB ");
    poller.setPadButtons(1u << 8); // up released
    EXPECT_EQ(view.events().back(), "text: LCTRL  PAD_LB ");
    poller.setPadButtons(1u << 8); // nothing changed: nothing shown
    EXPECT_EQ(view.events().size(), 3u);
}

} // namespace
