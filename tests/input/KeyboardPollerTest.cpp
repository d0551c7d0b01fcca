#include "fakes/FakeKeyboard.h"
#include "fakes/FakeWindows.h"
#include "input/KeyboardPoller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

constexpr NativeWindow kWindow = 0x1234;
constexpr int32_t kFailed = static_cast<int32_t>(0x80004005U);
constexpr int32_t kDoneButFalse = 1; // a success code that is not 0

// Keeps a copy of the key state each time a read succeeded.
class RecordingPoller final : public KeyboardPoller {
public:
    using KeyboardPoller::KeyboardPoller;
    std::vector<KeyStates> seen;

protected:
    void onKeyState() override { seen.push_back(keyState()); }
};

class KeyboardPollerTest : public ::testing::Test {
protected:
    // Opens and forgets the calls of opening.
    void openQuietly() {
        ASSERT_TRUE(poller.open(kWindow, false, false));
        keyboard.takeCalls();
    }

    FakeKeyboard keyboard;
    FakeMessageBoxes boxes;
    RecordingPoller poller{keyboard, boxes, "trainer"};
};

const Calls kOpenCalls = {"DirectInputCreate", "CreateDevice", "SetDataFormat", "SetCooperativeLevel", "Acquire"};
const Calls kCloseCalls = {"Unacquire", "Release device", "Release input"};

TEST_F(KeyboardPollerTest, OpenSetsUpTheKeyboardForBackgroundNonExclusiveReading) {
    EXPECT_TRUE(poller.open(kWindow, false, false));
    EXPECT_EQ(keyboard.takeCalls(), kOpenCalls);
    EXPECT_EQ(keyboard.levelWindow, kWindow);
    EXPECT_EQ(keyboard.levelFlags, 10u);
    EXPECT_TRUE(poller.opened());
    EXPECT_EQ(poller.lastResult(), 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(KeyboardPollerTest, CooperativeLevelFollowsTheTwoChoices) {
    struct Case {
        bool foreground;
        bool exclusive;
        uint32_t flags;
    };
    for (const Case c : {Case{false, false, 10}, Case{false, true, 9}, Case{true, false, 6}, Case{true, true, 5}}) {
        EXPECT_TRUE(poller.open(kWindow, c.foreground, c.exclusive));
        EXPECT_EQ(keyboard.levelFlags, c.flags) << c.foreground << c.exclusive;
    }
}

TEST(KeyboardPollerOpen, EachFailedStepShowsExactlyItsMessageAndKeepsWhatItMadeUntilClose) {
    struct Case {
        const char* step;
        std::function<void(FakeKeyboard&)> script;
        std::string_view message;
        Calls openCalls;
        Calls closeCalls;
    };
    const Case cases[] = {
        {"create", [](FakeKeyboard& k) { k.createInputResult = kFailed; k.createInputFills = false; },
         KeyboardPoller::kCreateInputFailed, {"DirectInputCreate"}, {}},
        {"create gives nothing", [](FakeKeyboard& k) { k.createInputFills = false; },
         KeyboardPoller::kCreateInputFailed, {"DirectInputCreate"}, {}},
        {"create with a success code", [](FakeKeyboard& k) { k.createInputResult = kDoneButFalse; },
         KeyboardPoller::kCreateInputFailed, {"DirectInputCreate"}, {"Release input"}},
        {"device", [](FakeKeyboard& k) { k.createDeviceResult = kFailed; k.createDeviceFills = false; },
         KeyboardPoller::kCreateDeviceFailed, {"DirectInputCreate", "CreateDevice"}, {"Release input"}},
        {"format", [](FakeKeyboard& k) { k.setFormatResult = kFailed; }, KeyboardPoller::kSetDataFormatFailed,
         {"DirectInputCreate", "CreateDevice", "SetDataFormat"}, kCloseCalls},
        {"level", [](FakeKeyboard& k) { k.setLevelResult = kFailed; }, KeyboardPoller::kSetCooperativeLevelFailed,
         {"DirectInputCreate", "CreateDevice", "SetDataFormat", "SetCooperativeLevel"}, kCloseCalls},
        {"acquire", [](FakeKeyboard& k) { k.scriptAcquire({kFailed}); }, KeyboardPoller::kAcquireFailed, kOpenCalls,
         kCloseCalls},
        {"acquire with a success code", [](FakeKeyboard& k) { k.scriptAcquire({kDoneButFalse}); },
         KeyboardPoller::kAcquireFailed, kOpenCalls, kCloseCalls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        FakeKeyboard keyboard;
        FakeMessageBoxes boxes;
        RecordingPoller poller(keyboard, boxes, "trainer");
        c.script(keyboard);

        EXPECT_FALSE(poller.open(kWindow, false, false));
        EXPECT_FALSE(poller.opened());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, c.message);
        EXPECT_EQ(boxes.boxes[0].caption, "trainer");
        EXPECT_EQ(keyboard.takeCalls(), c.openCalls);

        poller.update();
        EXPECT_TRUE(keyboard.takeCalls().empty());
        EXPECT_TRUE(poller.seen.empty());

        poller.close();
        EXPECT_EQ(keyboard.takeCalls(), c.closeCalls);
    }
}

TEST_F(KeyboardPollerTest, UpdateOnANeverOpenedOrClosedPollerCallsNothing) {
    poller.update();
    EXPECT_TRUE(keyboard.takeCalls().empty());

    openQuietly();
    poller.close();
    EXPECT_EQ(keyboard.takeCalls(), kCloseCalls);
    poller.update();
    poller.close();
    EXPECT_TRUE(keyboard.takeCalls().empty());
    EXPECT_TRUE(poller.seen.empty());
}

TEST_F(KeyboardPollerTest, ASuccessfulReadReachesOnKeyStateAndAFailedOneDoesNot) {
    openQuietly();
    keyboard.scriptRead({0, {0x1E, 0x30}});
    keyboard.scriptRead({kFailed, {}});
    poller.update();
    poller.update();

    EXPECT_EQ(keyboard.takeCalls(), (Calls{"GetDeviceState", "GetDeviceState"}));
    ASSERT_EQ(poller.seen.size(), 1u);
    EXPECT_EQ(poller.seen[0][0x1E], 0x80);
    EXPECT_EQ(poller.seen[0][0x30], 0x80);
    EXPECT_EQ(poller.seen[0][0x1F], 0);
    EXPECT_EQ(poller.lastResult(), kFailed);
}

TEST(KeyboardPollerRead, ALostDeviceIsAcquiredAgainWithinTheSameUpdateUpToTheCap) {
    struct Case {
        const char* name;
        std::vector<int32_t> reads;    // results of the reads, in order
        std::vector<int32_t> acquires; // results of the acquisitions, in order
        Calls calls;
        bool seen;
    };
    const Calls lostOnce = {"GetDeviceState", "Acquire", "GetDeviceState"};
    Calls lostForever = {"GetDeviceState"};
    for (int i = 0; i < KeyboardPoller::kMaxReacquisitions; ++i) {
        lostForever.insert(lostForever.end(), {"Acquire", "GetDeviceState"});
    }
    const Case cases[] = {
        {"input lost", {kInputLost, 0}, {0}, lostOnce, true},
        {"not acquired", {kNotAcquired, 0}, {0}, lostOnce, true},
        {"acquired with a success code", {kInputLost, 0}, {kDoneButFalse}, lostOnce, true},
        {"lost twice", {kInputLost, kNotAcquired, 0}, {0, 0},
         {"GetDeviceState", "Acquire", "GetDeviceState", "Acquire", "GetDeviceState"}, true},
        {"acquisition refused", {kInputLost}, {kFailed}, {"GetDeviceState", "Acquire"}, false},
        {"read fails after acquiring", {kInputLost, kFailed}, {0}, lostOnce, false},
        {"lost on every read", std::vector<int32_t>(8, kInputLost), std::vector<int32_t>(8, 0), lostForever, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyboard keyboard;
        FakeMessageBoxes boxes;
        RecordingPoller poller(keyboard, boxes, "trainer");
        ASSERT_TRUE(poller.open(kWindow, false, false));
        keyboard.takeCalls();
        for (const int32_t r : c.reads) {
            keyboard.scriptRead({r, {0x39}});
        }
        for (const int32_t a : c.acquires) {
            keyboard.scriptAcquire({a});
        }

        poller.update();
        EXPECT_EQ(keyboard.takeCalls(), c.calls);
        ASSERT_EQ(poller.seen.size(), c.seen ? 1u : 0u);
        if (c.seen) {
            EXPECT_EQ(poller.seen[0][0x39], 0x80); // the fresh state of the read after acquiring
        }
        EXPECT_TRUE(boxes.boxes.empty()); // reading fails silently
    }
}

TEST_F(KeyboardPollerTest, OpenClearsTheKeysOfAnEarlierRun) {
    openQuietly();
    keyboard.scriptRead({0, {0x1E}});
    poller.update();
    ASSERT_EQ(poller.keyState()[0x1E], 0x80);
    poller.close();

    ASSERT_TRUE(poller.open(kWindow, false, false));
    EXPECT_EQ(poller.keyState(), KeyStates{});
}

TEST_F(KeyboardPollerTest, OpeningAgainReleasesTheEarlierObjectsFirst) {
    openQuietly();
    ASSERT_TRUE(poller.open(kWindow, false, false));
    Calls expected = kCloseCalls;
    expected.insert(expected.end(), kOpenCalls.begin(), kOpenCalls.end());
    EXPECT_EQ(keyboard.takeCalls(), expected);
}

TEST(KeyboardPollerLifetime, DestroyingAnOpenPollerClosesIt) {
    FakeKeyboard keyboard;
    FakeMessageBoxes boxes;
    {
        RecordingPoller poller(keyboard, boxes, "trainer");
        ASSERT_TRUE(poller.open(kWindow, false, false));
        keyboard.takeCalls();
    }
    EXPECT_EQ(keyboard.takeCalls(), kCloseCalls);
}

} // namespace
