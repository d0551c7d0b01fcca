// The keyboard of trainer-run against a real X server (a private Xvfb), with
// keys sent through XTest by xdotool as another program would.
#include "input/linux/LinuxKeyboard.h"

#include "KeyEventText.h"
#include "PrivateXServer.h"
#include "fakes/FakeCaptureView.h"
#include "fakes/FakeWindows.h"
#include "input/CapturePoller.h"
#include "input/KeyNames.h"
#include "input/linux/KeyboardNotices.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class LinuxKeyboardXTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(server.display().empty()) << server.failure(); }

    // A device as the poller opens one; no evdev keyboards (the directory does not exist).
    std::unique_ptr<KeyboardDevice> openDevice() {
        std::unique_ptr<InputSystem> input;
        EXPECT_EQ(api.createInput(input), 0);
        std::unique_ptr<KeyboardDevice> device;
        EXPECT_EQ(input->createKeyboard(device), 0);
        if (device != nullptr) {
            EXPECT_EQ(device->bufferEvents(64), 0);
            EXPECT_EQ(device->acquire(), 0);
        }
        return device;
    }

    // The events the device gives until `count` have come or `patience` has passed.
    static std::vector<KeyEvent> collect(KeyboardDevice& device, size_t count,
                                         std::chrono::milliseconds patience = 5s) {
        std::vector<KeyEvent> got;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        std::array<KeyEvent, 64> batch{};
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            if (device.waitForInput(100ms, {}) != InputWait::Input) {
                continue;
            }
            size_t taken = 0;
            EXPECT_GE(device.readEvents(batch, taken), 0);
            got.insert(got.end(), batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(taken));
        }
        return got;
    }

    // Keys sent through XTest, as another program sends them; xdotool's exit status.
    int xdotool(std::initializer_list<std::string> args) const {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args);
        return server.run(argv);
    }

    PrivateXServer server;
    LinuxKeyboard api{server.display(), "/nonexistent/input"};
};

TEST_F(LinuxKeyboardXTest, TapsAsShortAsFiveMillisecondsAllArriveInOrder) {
    auto device = openDevice();
    ASSERT_NE(device, nullptr);
    // Taps of 5 to 40 ms, a chord, and keys whose codes are extended. No
    // modifier keys: xdotool adds presses and releases of its own around them.
    ASSERT_EQ(xdotool({"keydown", "F1", "sleep", "0.005", "keyup", "F1", "sleep", "0.005",
                       "keydown", "F1", "sleep", "0.010", "keyup", "F1", "sleep", "0.005",
                       "keydown", "Home", "keydown", "F2", "sleep", "0.005", "keyup", "F2", "keyup", "Home",
                       "sleep", "0.020",
                       "keydown", "Up", "sleep", "0.040", "keyup", "Up",
                       "keydown", "KP_Enter", "sleep", "0.005", "keyup", "KP_Enter",
                       "keydown", "KP_Divide", "sleep", "0.005", "keyup", "KP_Divide",
                       "keydown", "Delete", "sleep", "0.005", "keyup", "Delete"}),
              0);
    const std::vector<std::string> expected = {
        "F1 down", "F1 up", "F1 down", "F1 up", "HOME down", "F2 down", "F2 up", "HOME up",
        "UP down", "UP up", "NUMENTER down", "NUMENTER up", "NUM/ down", "NUM/ up", "DEL down", "DEL up",
    };
    EXPECT_EQ(keyEventTexts(collect(*device, expected.size())), expected);
}

TEST_F(LinuxKeyboardXTest, AKeyHeldPastTheServersAutorepeatIsOneKeyDown) {
    auto device = openDevice();
    ASSERT_NE(device, nullptr);
    // The server repeats a key held for 660 ms, 25 times a second.
    ASSERT_EQ(xdotool({"keydown", "F5", "sleep", "0.9", "keyup", "F5", "keydown", "F6", "keyup", "F6"}), 0);
    const std::vector<std::string> expected = {"F5 down", "F5 up", "F6 down", "F6 up"};
    // One more than expected: what comes after them is waited for too.
    EXPECT_EQ(keyEventTexts(collect(*device, expected.size() + 1, 1s)), expected);
}

TEST_F(LinuxKeyboardXTest, EachDeviceHasItsOwnConnectionAndHearsEveryKey) {
    // The hotkey thread's device and a capture run's, open at once.
    auto hotkeys = openDevice();
    auto capture = openDevice();
    ASSERT_NE(hotkeys, nullptr);
    ASSERT_NE(capture, nullptr);
    ASSERT_EQ(xdotool({"keydown", "F3", "sleep", "0.005", "keyup", "F3"}), 0);
    const std::vector<std::string> expected = {"F3 down", "F3 up"};
    EXPECT_EQ(keyEventTexts(collect(*hotkeys, 2)), expected);
    EXPECT_EQ(keyEventTexts(collect(*capture, 2)), expected);
}

TEST_F(LinuxKeyboardXTest, TheWholeStateHoldsTheKeysDown) {
    auto device = openDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(xdotool({"keydown", "Control_R", "keydown", "Right"}), 0);
    KeyStates state{};
    ASSERT_EQ(device->readState(state), 0);
    EXPECT_NE(state[0x9D], 0); // RCTRL
    EXPECT_NE(state[0xCD], 0); // RIGHT
    EXPECT_EQ(state[0x4D], 0); // NUM6, the same key without the E0 prefix
    ASSERT_EQ(xdotool({"keyup", "Control_R", "keyup", "Right"}), 0);
    ASSERT_EQ(device->readState(state), 0);
    EXPECT_EQ(state[0x9D], 0);
    EXPECT_EQ(state[0xCD], 0);
}

TEST_F(LinuxKeyboardXTest, AChordHeldBecomesTheCapturedBinding) {
    FakeMessageBoxes boxes;
    FakeCaptureView view;
    HotkeyBinding binding;
    CapturePoller poller(api, boxes, "trainer", binding, view);
    ASSERT_TRUE(poller.open(0, false, false));
    EXPECT_TRUE(poller.followsEvents());
    ASSERT_EQ(xdotool({"keydown", "Control_L", "keydown", "F1"}), 0);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (binding.count < 2 && std::chrono::steady_clock::now() < deadline) {
        poller.update();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(bindingText(binding), "LCTRL F1 ");
    ASSERT_EQ(xdotool({"keyup", "F1", "keyup", "Control_L"}), 0);
    poller.close();
}

TEST_F(LinuxKeyboardXTest, AStopRequestEndsAWaitThreaded) {
    auto device = openDevice();
    ASSERT_NE(device, nullptr);
    std::stop_source stop;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(50ms);
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(device->waitForInput(10s, stop.get_token()), InputWait::Stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(device->waitForInput(10s, stop.get_token()), InputWait::Stopped);
}

TEST_F(LinuxKeyboardXTest, AWaitWithNothingComingTimesOut) {
    auto device = openDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->waitForInput(30ms, {}), InputWait::TimedOut);
}

TEST_F(LinuxKeyboardXTest, TheDisplayGoingAwayEndsItsKeysButNotTheProcess) {
    auto device = openDevice();
    ASSERT_NE(device, nullptr);
    server.kill();
    EXPECT_EQ(device->waitForInput(5s, {}), InputWait::Input);
    std::array<KeyEvent, 64> batch{};
    size_t taken = 0;
    EXPECT_EQ(device->readEvents(batch, taken), kInputLost);
    EXPECT_EQ(taken, 0u);
    KeyStates state{};
    EXPECT_EQ(device->readState(state), kInputLost);
    EXPECT_EQ(device->acquire(), kInputLost);
    // Nothing is left to wake the wait: it lasts its time.
    EXPECT_EQ(device->waitForInput(20ms, {}), InputWait::TimedOut);
}

TEST(LinuxKeyboardTest, NoDisplayAndNoKeyboardToReadIsNoDevice) {
    LinuxKeyboard api{":9999", "/nonexistent/input"};
    FakeMessageBoxes boxes;
    FakeCaptureView view;
    HotkeyBinding binding;
    CapturePoller poller(api, boxes, "trainer", binding, view);
    EXPECT_FALSE(poller.open(0, false, false));
    EXPECT_EQ(poller.lastResult(), LinuxKeyboard::kNoKeyboard);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, KeyboardPoller::kCreateDeviceFailed);
}

TEST(LinuxKeyboardTest, ThePlayerIsToldWhyNoKeyboardIsFollowedAndOtherTextsPassAsTheyAre) {
    LinuxKeyboard api{":9999", "/nonexistent/input"};
    FakeMessageBoxes boxes;
    KeyboardNotices notices(boxes);
    FakeCaptureView view;
    HotkeyBinding binding;
    CapturePoller poller(api, notices, "trainer-run", binding, view);
    EXPECT_FALSE(poller.open(0, false, false));
    notices.show(KeyboardPoller::kAcquireFailed, "trainer-run", MessageIcon::Error);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text.rfind(KeyboardPoller::kCreateDeviceFailed, 0), 0u) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find("no keyboard to follow"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find("\"input\""), std::string::npos) << boxes.boxes[0].text;
    EXPECT_EQ(boxes.boxes[0].caption, "trainer-run");
    EXPECT_EQ(boxes.boxes[1].text, KeyboardPoller::kAcquireFailed);
}

} // namespace
