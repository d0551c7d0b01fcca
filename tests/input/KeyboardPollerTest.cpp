#include "fakes/FakeKeyboard.h"
#include "fakes/FakeWindows.h"
#include "input/KeyboardPoller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// The value is arbitrary: it is compared with what the fake received.
constexpr NativeWindow kWindow = 0x1234;
// The cast makes the value negative, which is how an HRESULT marks failure. It stands for a
// failure other than a lost or unacquired device, so the poller must not try to acquire again
// after it.
constexpr int32_t kFailed = static_cast<int32_t>(0x80004005U);
// Opening takes this as a failure when it creates the input object or acquires the device, but
// acquiring again after a loss accepts it. Both are tested below.
constexpr int32_t kDoneButFalse = 1; // a success code that is not 0

// Keeps a copy of the key state at each onKeyState, and counts the onKeyUp calls.
class RecordingPoller final : public KeyboardPoller {
public:
    using KeyboardPoller::KeyboardPoller;
    // One entry for each call, so its size is also the number of onKeyState calls.
    std::vector<KeyStates> seen;
    int ups = 0;

protected:
    void onKeyState() override { seen.push_back(keyState()); }
    void onKeyUp() override { ++ups; }
};

// GoogleTest builds a new fixture for each test, so scripts, logs and key states do not carry over
// from one test to the next.
class KeyboardPollerTest : public ::testing::Test {
protected:
    // Opens and forgets the calls of opening.
    void openQuietly() {
        // A failed ASSERT returns from this helper, not from the test that called it.
        ASSERT_TRUE(poller.open(kWindow, false, false));
        keyboard.takeCalls();
    }

    // The poller takes the keyboard and the boxes by constructor, and its destructor still calls
    // the device. Members are destroyed in reverse order, so it must stay declared after both.
    FakeKeyboard keyboard;
    FakeMessageBoxes boxes;
    RecordingPoller poller{keyboard, boxes, "trainer"};
};

// The order matters: DirectInput refuses to change the data format, the cooperative level or the
// buffer size of a device that is already acquired, so Acquire comes last.
const Calls kOpenCalls = {"DirectInputCreate", "CreateDevice",  "SetDataFormat",
                          "SetCooperativeLevel", "BufferEvents", "Acquire"};
// The reverse of opening: the device is given up and released before the input object that created
// it.
const Calls kCloseCalls = {"Unacquire", "Release device", "Release input"};

TEST_F(KeyboardPollerTest, OpenSetsUpTheKeyboardForBackgroundNonExclusiveReading) {
    EXPECT_TRUE(poller.open(kWindow, false, false));
    EXPECT_EQ(keyboard.takeCalls(), kOpenCalls);
    EXPECT_EQ(keyboard.levelWindow, kWindow);
    // 10 is 8 for background plus 2 for non-exclusive, the DirectInput cooperative level flags.
    EXPECT_EQ(keyboard.levelFlags, 10u);
    EXPECT_EQ(keyboard.bufferedEvents, KeyboardPoller::kBufferedEvents);
    EXPECT_TRUE(poller.opened());
    EXPECT_TRUE(poller.followsEvents());
    EXPECT_EQ(poller.lastResult(), 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

// The flags are a sum of two independent choices: 4 for foreground or 8 for background, and 1 for
// exclusive or 2 for non-exclusive. Foreground and non-exclusive thus give 4 + 2 = 6.
TEST_F(KeyboardPollerTest, CooperativeLevelFollowsTheTwoChoices) {
    struct Case {
        bool foreground;
        bool exclusive;
        uint32_t flags;
    };
    for (const Case c : {Case{false, false, 10}, Case{false, true, 9}, Case{true, false, 6}, Case{true, true, 5}}) {
        // No close is needed between the cases, because opening again first releases what the
        // earlier open made.
        EXPECT_TRUE(poller.open(kWindow, c.foreground, c.exclusive));
        EXPECT_EQ(keyboard.levelFlags, c.flags) << c.foreground << c.exclusive;
    }
}

// A failed open shows one message and stops at the failed step, but releases nothing itself. What
// it had made stays with the poller until close, which is why each case lists the calls of opening
// and of closing apart.
TEST(KeyboardPollerOpen, EachFailedStepShowsExactlyItsMessageAndKeepsWhatItMadeUntilClose) {
    struct Case {
        const char* step;
        // A function rather than a value, because each case sets different members of a keyboard
        // that is created later, in the loop.
        std::function<void(FakeKeyboard&)> script;
        std::string_view message;
        Calls openCalls;
        Calls closeCalls;
    };
    // Creation fails on any code other than 0, and also on 0 when no object was delivered. What
    // close does depends on the object, not on the code: after a success code that did deliver
    // one, the input object is released. From the format step on there is a device, so close calls
    // Unacquire even where Acquire was never reached. A failed BufferEvents does not stop opening;
    // the call list goes on to Acquire, and the message shown is the one for Acquire.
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
        {"acquire after a device that keeps no events",
         [](FakeKeyboard& k) { k.bufferEventsResult = kFailed; k.scriptAcquire({kFailed}); },
         KeyboardPoller::kAcquireFailed, kOpenCalls, kCloseCalls},
        {"acquire with a success code", [](FakeKeyboard& k) { k.scriptAcquire({kDoneButFalse}); },
         KeyboardPoller::kAcquireFailed, kOpenCalls, kCloseCalls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        FakeKeyboard keyboard;
        FakeMessageBoxes boxes;
        RecordingPoller poller(keyboard, boxes, "trainer");
        // The script must be in place before open, whose own calls use it up.
        c.script(keyboard);

        EXPECT_FALSE(poller.open(kWindow, false, false));
        EXPECT_FALSE(poller.opened());
        // An ASSERT, because the next lines index the first box.
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, c.message);
        EXPECT_EQ(boxes.boxes[0].caption, "trainer");
        EXPECT_EQ(keyboard.takeCalls(), c.openCalls);

        // Some cases still hold a device here. Update must leave it alone all the same, since
        // opening did not finish.
        poller.update();
        EXPECT_TRUE(keyboard.takeCalls().empty());
        EXPECT_TRUE(poller.seen.empty());
        EXPECT_FALSE(poller.followsEvents());

        // The calls of closing first appear here, which shows that the failed open had kept its
        // objects.
        poller.close();
        EXPECT_EQ(keyboard.takeCalls(), c.closeCalls);
    }
}

// Both calls are harmless in any closed state: update does not touch the device, and a second
// close releases nothing twice.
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
    poller.look();
    poller.look();

    // Each look takes the waiting events first.
    EXPECT_EQ(keyboard.takeCalls(), (Calls{"GetDeviceData", "GetDeviceState", "GetDeviceData", "GetDeviceState"}));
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
    // The look takes the waiting events (none) before it reads the whole state.
    const Calls lostOnce = {"GetDeviceData", "GetDeviceState", "Acquire", "GetDeviceState"};
    Calls lostForever = {"GetDeviceData", "GetDeviceState"};
    for (int i = 0; i < KeyboardPoller::kMaxReacquisitions; ++i) {
        lostForever.insert(lostForever.end(), {"Acquire", "GetDeviceState"});
    }
    const Case cases[] = {
        {"input lost", {kInputLost, 0}, {0}, lostOnce, true},
        {"not acquired", {kNotAcquired, 0}, {0}, lostOnce, true},
        {"acquired with a success code", {kInputLost, 0}, {kDoneButFalse}, lostOnce, true},
        {"lost twice", {kInputLost, kNotAcquired, 0}, {0, 0},
         {"GetDeviceData", "GetDeviceState", "Acquire", "GetDeviceState", "Acquire", "GetDeviceState"}, true},
        {"acquisition refused", {kInputLost}, {kFailed}, {"GetDeviceData", "GetDeviceState", "Acquire"}, false},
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

        poller.look();
        EXPECT_EQ(keyboard.takeCalls(), c.calls);
        ASSERT_EQ(poller.seen.size(), c.seen ? 1u : 0u);
        if (c.seen) {
            EXPECT_EQ(poller.seen[0][0x39], 0x80); // the fresh state of the read after acquiring
        }
        EXPECT_TRUE(boxes.boxes.empty()); // reading fails silently
    }
}

// Without the clearing, a key held when the poller was closed would still count as down in the
// next run, with no key-up event to end it. The controller buttons are cleared too.
TEST_F(KeyboardPollerTest, OpenClearsTheKeysOfAnEarlierRun) {
    openQuietly();
    keyboard.scriptRead({0, {0x1E}});
    poller.look();
    poller.setPadButtons(1);
    // Makes sure there is something to clear; otherwise the checks after reopening would prove
    // nothing.
    ASSERT_EQ(poller.keyState()[0x1E], 0x80);
    poller.close();

    ASSERT_TRUE(poller.open(kWindow, false, false));
    EXPECT_EQ(poller.keyState(), KeyStates{});
    EXPECT_EQ(poller.padButtons(), 0);
}

// A key pressed and released between two updates would be missing from a read of the whole state,
// but its events keep it. Here 0x3B is already up when update runs and is still reported down
// once.
TEST_F(KeyboardPollerTest, UpdateTakesTheKeyEventsInOrderWithoutReadingTheState) {
    openQuietly();
    keyboard.press(0x1D);
    keyboard.press(0x3B);
    keyboard.release(0x3B);
    poller.update();
    // The three events fit into one read, and the poller does not ask a second time after it.
    EXPECT_EQ(keyboard.takeCalls(), Calls{"GetDeviceData"});
    ASSERT_EQ(poller.seen.size(), 2u); // at each key-down, with the keys down at that moment
    EXPECT_EQ(poller.seen[0][0x1D], 0x80);
    EXPECT_EQ(poller.seen[0][0x3B], 0);
    EXPECT_EQ(poller.seen[1][0x3B], 0x80);
    EXPECT_EQ(poller.ups, 1);
    EXPECT_EQ(poller.keyState()[0x3B], 0);
    EXPECT_EQ(poller.keyState()[0x1D], 0x80);

    poller.update(); // nothing new
    EXPECT_EQ(keyboard.takeCalls(), Calls{"GetDeviceData"});
    EXPECT_EQ(poller.seen.size(), 2u);
}

// The 40 presses and 40 releases make 80 events, more than one read takes. The poller must go on
// within the same update, with no event dropped or repeated where the two reads meet.
TEST_F(KeyboardPollerTest, MoreEventsThanOneReadTakesAreTakenInTurn) {
    openQuietly();
    keyboard.bufferCapacity = 100; // a device that keeps more than one read takes
    for (int i = 0; i < 40; ++i) {
        // The scan codes run from 0x10 to 0x23 twice. Each key is released before it is pressed
        // again, so each press is a new key-down.
        keyboard.press(static_cast<uint8_t>(0x10 + i % 20));
        keyboard.release(static_cast<uint8_t>(0x10 + i % 20));
    }
    poller.update();
    EXPECT_EQ(keyboard.takeCalls(), (Calls{"GetDeviceData", "GetDeviceData"}));
    EXPECT_EQ(poller.seen.size(), 40u);
    EXPECT_EQ(poller.ups, 40);
}

// Once events are lost, the key state built from them can be wrong, for example a key stays down
// because its release was dropped. Reading the whole state puts it right. Other failures do not
// lead to that read.
TEST_F(KeyboardPollerTest, LostEventsAreMadeGoodByReadingTheWholeState) {
    struct Case {
        const char* name;
        int32_t eventRead; // the result of the read of events
        Calls calls;
    };
    const Case cases[] = {
        {"a full buffer", kBufferOverflow, {"GetDeviceData", "GetDeviceState"}},
        {"the device taken away", kInputLost, {"GetDeviceData", "GetDeviceState"}},
        {"not acquired", kNotAcquired, {"GetDeviceData", "GetDeviceState"}},
        {"any other failure: nothing", kFailed, {"GetDeviceData"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyboard keys;
        RecordingPoller recording(keys, boxes, "trainer");
        ASSERT_TRUE(recording.open(kWindow, false, false));
        keys.takeCalls();
        // The key is down on the device, so it enters keyState() when the whole state is read and
        // stays out in the case that reads no state.
        keys.hold({0x39});
        keys.scriptEventRead(c.eventRead);
        recording.update();
        EXPECT_EQ(keys.takeCalls(), c.calls);
        // Two calls mean that the state was read and reported once; one call means that nothing
        // was reported.
        EXPECT_EQ(recording.seen.size(), c.calls.size() - 1);
        EXPECT_EQ(recording.keyState()[0x39], c.calls.size() > 1 ? 0x80 : 0);
    }
}

// Buffering is optional: when the device refuses it, open still succeeds, followsEvents() is
// false, and update reads the whole state as look does.
TEST(KeyboardPollerWithoutEvents, ADeviceThatKeepsNoEventsIsReadWholeAtEveryUpdateAndSaysNothing) {
    FakeKeyboard keyboard;
    FakeMessageBoxes boxes;
    RecordingPoller poller(keyboard, boxes, "trainer");
    keyboard.bufferEventsResult = kFailed;
    ASSERT_TRUE(poller.open(kWindow, false, false));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(poller.opened());
    EXPECT_FALSE(poller.followsEvents());
    keyboard.takeCalls();
    keyboard.hold({0x1E});
    poller.update();
    EXPECT_EQ(keyboard.takeCalls(), Calls{"GetDeviceState"});
    EXPECT_EQ(poller.seen.size(), 1u);
}

// The masks are compared with the ones before. Going from 0x0100 to 0x0300 brings a new key down,
// so onKeyState is called; 0x0300 to 0x0200 lets one go, so onKeyUp is called. From 0x0200 to
// 0x1000 one key goes up while another comes down, and that counts as a key-down alone: seen rises
// to 3 and ups stays 1.
TEST_F(KeyboardPollerTest, ControllerKeysJoinTheKeyboardsAndCallOnlyWhenTheyChange) {
    openQuietly();
    struct Case {
        PadButtons down;
        size_t seen; // onKeyState calls so far
        int ups;     // onKeyUp calls so far
    };
    for (const Case c : {Case{0x0100, 1, 0}, Case{0x0100, 1, 0}, Case{0x0300, 2, 0}, Case{0x0200, 2, 1},
                         Case{0x1000, 3, 1}, Case{0, 3, 2}}) {
        SCOPED_TRACE(c.down);
        poller.setPadButtons(c.down);
        EXPECT_EQ(poller.seen.size(), c.seen);
        EXPECT_EQ(poller.ups, c.ups);
    }
    // Bit n of the mask becomes key code kPadKeyFirst + n, so 0x8001 sets the first and the last
    // of 16 codes.
    poller.setPadButtons(0x8001);
    EXPECT_TRUE(poller.isDown(kPadKeyFirst + 0));
    EXPECT_TRUE(poller.isDown(kPadKeyFirst + 15));
    EXPECT_FALSE(poller.isDown(kPadKeyFirst + 1));
    // One past the last valid code. From here on isDown answers false.
    EXPECT_FALSE(poller.isDown(kKeyCodeEnd));
    EXPECT_FALSE(poller.isDown(0xFFFF));
    EXPECT_TRUE(keyboard.takeCalls().empty()); // the controllers are read elsewhere
}

// Look reports even without a keyboard, since controller keys do not depend on one: the first
// callback comes from setPadButtons, the second from look. Update adds none.
TEST_F(KeyboardPollerTest, ALookOnAPollerThatIsNotOpenStillReportsTheControllerKeys) {
    poller.setPadButtons(0x0100);
    poller.look();
    EXPECT_EQ(poller.seen.size(), 2u);
    poller.update(); // the keyboard's events: none without a keyboard
    EXPECT_EQ(poller.seen.size(), 2u);
    EXPECT_TRUE(keyboard.takeCalls().empty());
}

TEST_F(KeyboardPollerTest, OpeningAgainReleasesTheEarlierObjectsFirst) {
    openQuietly();
    ASSERT_TRUE(poller.open(kWindow, false, false));
    // The full list of closing comes before the first call of opening, so two devices are never
    // held at once.
    Calls expected = kCloseCalls;
    expected.insert(expected.end(), kOpenCalls.begin(), kOpenCalls.end());
    EXPECT_EQ(keyboard.takeCalls(), expected);
}

// The inner scope ends the poller while the keyboard lives on, so that its log can still be
// checked.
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
