#include "input/linux/LinuxKeyboardDevice.h"

#include "KeyEventText.h"
#include "fakes/FakeKeySource.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Loss = KeySource::Loss;

class LinuxKeyboardDeviceTest : public ::testing::Test {
protected:
    LinuxKeyboardDeviceTest() { EXPECT_EQ(device.bufferEvents(64), 0); }

    struct Read {
        int32_t result;
        std::vector<std::string> events;
    };
    Read read(size_t room = 64) {
        std::array<KeyEvent, 64> out{};
        size_t count = 99;
        const int32_t result = device.readEvents(std::span(out).first(room), count);
        return {result, keyEventTexts({out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count)})};
    }

    std::unique_ptr<FakeKeySource> ownedDisplay = std::make_unique<FakeKeySource>();
    std::unique_ptr<FakeKeySource> ownedKeyboards = std::make_unique<FakeKeySource>();
    FakeKeySource& display = *ownedDisplay;
    FakeKeySource& keyboards = *ownedKeyboards;
    LinuxKeyboardDevice device{std::move(ownedDisplay), std::move(ownedKeyboards)};
};

TEST_F(LinuxKeyboardDeviceTest, ATapBothSourcesTellIsOneTap) {
    keyboards.hear(0x3B, true);
    keyboards.hear(0x3B, false);
    display.hear(0x3B, true);
    display.hear(0x3B, false);
    const Read got = read();
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.events, (std::vector<std::string>{"F1 down", "F1 up"}));
}

TEST_F(LinuxKeyboardDeviceTest, WhatDoesNotFitComesAtTheNextReadAndKeepsTheWaitAwake) {
    for (const int code : {0x02, 0x03, 0x04, 0x05, 0x06}) {
        display.hear(static_cast<uint8_t>(code), true);
    }
    EXPECT_EQ(read(2).events, (std::vector<std::string>{"1 down", "2 down"}));
    EXPECT_EQ(device.waitForInput(10s, {}), InputWait::Input);
    EXPECT_EQ(read(2).events, (std::vector<std::string>{"3 down", "4 down"}));
    EXPECT_EQ(read(2).events, (std::vector<std::string>{"5 down"}));
    EXPECT_EQ(device.waitForInput(10ms, {}), InputWait::TimedOut);
}

TEST_F(LinuxKeyboardDeviceTest, LostEventsAreSaidWithTheLastOfThoseThatCame) {
    keyboards.hear(0x10, true);
    keyboards.hear(0x11, true);
    keyboards.hear(0x12, true);
    keyboards.nextLoss = Loss::Overflow;
    const Read first = read(2);
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(first.events, (std::vector<std::string>{"Q down", "W down"}));
    const Read last = read(2);
    EXPECT_EQ(last.result, kBufferOverflow);
    EXPECT_EQ(last.events, (std::vector<std::string>{"E down"}));
    EXPECT_EQ(read().result, 0);
}

TEST_F(LinuxKeyboardDeviceTest, ASourceThatWentAwayIsLostInputOnceAndTheOtherGoesOn) {
    display.hear(0x1E, true);
    display.nextLoss = Loss::Gone; // the server ended
    keyboards.hear(0x1F, true);
    const Read lost = read();
    EXPECT_EQ(lost.result, kInputLost);
    EXPECT_TRUE(lost.events.empty()); // stale: the whole state is read next
    display.isPresent = false;
    EXPECT_EQ(device.acquire(), 0);

    keyboards.hear(0x1F, false);
    const int takes = display.takes;
    const Read next = read();
    EXPECT_EQ(next.result, 0);
    EXPECT_EQ(next.events, (std::vector<std::string>{"S up"}));
    EXPECT_EQ(display.takes, takes); // an absent source is not asked
}

TEST_F(LinuxKeyboardDeviceTest, TheWholeStateIsEverySourcesKeysDown) {
    display.down = {0x1D};
    keyboards.down = {0x3B, 0x1D};
    KeyStates state{};
    state[0x50] = 0x80; // left from before: filled anew
    EXPECT_EQ(device.readState(state), 0);
    KeyStates expected{};
    expected[0x1D] = expected[0x3B] = 0x80;
    EXPECT_EQ(state, expected);
}

TEST_F(LinuxKeyboardDeviceTest, ASourceThatCannotTellItsStateIsLostInputAtTheNextRead) {
    display.tells = false;
    KeyStates state{};
    EXPECT_EQ(device.readState(state), 0);
    EXPECT_EQ(device.waitForInput(10s, {}), InputWait::Input);
    EXPECT_EQ(read().result, kInputLost);
}

TEST_F(LinuxKeyboardDeviceTest, WithNeitherSourceLeftNothingCanBeAcquiredOrRead) {
    display.isPresent = false;
    EXPECT_EQ(device.acquire(), 0);
    EXPECT_FALSE(device.empty());
    keyboards.isPresent = false;
    EXPECT_TRUE(device.empty());
    EXPECT_EQ(device.acquire(), kInputLost);
    KeyStates state{};
    EXPECT_EQ(device.readState(state), kInputLost);
    EXPECT_EQ(display.stateReads + keyboards.stateReads, 0);
}

TEST_F(LinuxKeyboardDeviceTest, AWaitEndsWhenASourceHasKeys) {
    EXPECT_EQ(device.waitForInput(10ms, {}), InputWait::TimedOut);
    keyboards.signal();
    EXPECT_EQ(device.waitForInput(10s, {}), InputWait::Input);
    static_cast<void>(read());
    display.hasQueued = true; // read in already: no descriptor would wake the wait
    EXPECT_EQ(device.waitForInput(10s, {}), InputWait::Input);
    display.hasQueued = false;
    display.isPresent = false;
    display.signal(); // an absent source's descriptor is not waited on
    EXPECT_EQ(device.waitForInput(10ms, {}), InputWait::TimedOut);
}

TEST_F(LinuxKeyboardDeviceTest, AStopRequestedBeforeTheWaitEndsItAtOnce) {
    std::stop_source stop;
    stop.request_stop();
    keyboards.signal();
    EXPECT_EQ(device.waitForInput(10s, stop.get_token()), InputWait::Stopped);
    // A later wait with a token of its own is not ended by the old stop.
    EXPECT_EQ(device.waitForInput(10s, {}), InputWait::Input);
}

} // namespace
