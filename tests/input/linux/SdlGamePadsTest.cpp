// The game controllers of trainer-run against SDL's virtual controller, mapped
// as a game controller as a real pad (or Steam's virtual one) is.
#include "input/linux/SdlGamePads.h"

#include "fakes/FakeCaptureView.h"
#include "fakes/FakeKeyboard.h"
#include "fakes/FakeWindows.h"
#include "input/CapturePoller.h"
#include "input/KeyNames.h"
#include "input/PadPoller.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// The bit of a pad key (PAD_A...) in the controller's state.
PadButtons bitOf(const char* key) {
    return static_cast<PadButtons>(1u << (*keyCode(key) - kPadKeyFirst));
}

class SdlGamePadsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pads.available()) << SDL_GetError(); }
    void TearDown() override {
        for (int index = SDL_NumJoysticks() - 1; index >= 0; --index) {
            if (SDL_JoystickIsVirtual(index)) {
                SDL_JoystickDetachVirtual(index);
            }
        }
    }

    // Plugs in a virtual controller with every button and axis of a game
    // controller; its handle, to press them.
    SDL_Joystick* plug() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        // Triggers at rest, as a real pad's are.
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
        return joystick;
    }

    SdlGamePads pads;
};

TEST_F(SdlGamePadsTest, EachButtonIsItsPadKey) {
    SDL_Joystick* joystick = plug();
    ASSERT_EQ(pads.read(0), PadButtons{0});
    const struct {
        SDL_GameControllerButton button;
        const char* key;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "PAD_UP"},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "PAD_DOWN"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "PAD_LEFT"},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "PAD_RIGHT"},
        {SDL_CONTROLLER_BUTTON_START, "PAD_START"},      {SDL_CONTROLLER_BUTTON_BACK, "PAD_BACK"},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, "PAD_LS"},     {SDL_CONTROLLER_BUTTON_RIGHTSTICK, "PAD_RS"},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "PAD_LB"},  {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "PAD_RB"},
        {SDL_CONTROLLER_BUTTON_A, "PAD_A"},              {SDL_CONTROLLER_BUTTON_B, "PAD_B"},
        {SDL_CONTROLLER_BUTTON_X, "PAD_X"},              {SDL_CONTROLLER_BUTTON_Y, "PAD_Y"},
        {SDL_CONTROLLER_BUTTON_GUIDE, nullptr},          {SDL_CONTROLLER_BUTTON_MISC1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key != nullptr ? c.key : "no pad key");
        SDL_JoystickSetVirtualButton(joystick, c.button, SDL_PRESSED);
        EXPECT_EQ(pads.read(0), c.key != nullptr ? bitOf(c.key) : PadButtons{0});
        SDL_JoystickSetVirtualButton(joystick, c.button, SDL_RELEASED);
        EXPECT_EQ(pads.read(0), PadButtons{0});
    }
}

TEST_F(SdlGamePadsTest, ATriggerIsDownPastHalfItsTravel) {
    SDL_Joystick* joystick = plug();
    const PadButtons lt = bitOf("PAD_LT");
    const PadButtons rt = bitOf("PAD_RT");
    const struct {
        Sint16 axis; // the raw axis, -32768 at rest to 32767 pressed fully
        bool down;
    } cases[] = {{SDL_JOYSTICK_AXIS_MIN, false}, {0, false}, {2, false}, {16384, true}, {SDL_JOYSTICK_AXIS_MAX, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, c.axis);
        EXPECT_EQ(pads.read(0), c.down ? lt : PadButtons{0});
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, c.axis);
        EXPECT_EQ(pads.read(0), c.down ? rt : PadButtons{0});
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
    }
}

TEST_F(SdlGamePadsTest, ControllersTakeTheSlotsInTurnAndAnUnpluggedOneFreesItsSlot) {
    EXPECT_EQ(pads.read(0), std::nullopt);
    SDL_Joystick* first = plug();
    SDL_Joystick* second = plug();
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    EXPECT_EQ(pads.read(0), PadButtons{0});
    EXPECT_EQ(pads.read(1), bitOf("PAD_A"));
    EXPECT_EQ(pads.read(2), std::nullopt);
    EXPECT_EQ(pads.read(GamePads::kSlots), std::nullopt);
    EXPECT_EQ(pads.read(-1), std::nullopt);

    SDL_JoystickClose(first);
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0) << SDL_GetError();
    EXPECT_EQ(pads.read(0), std::nullopt);
    EXPECT_EQ(pads.read(1), bitOf("PAD_A"));
    // A third takes the free slot.
    SDL_Joystick* third = plug();
    SDL_JoystickSetVirtualButton(third, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
    EXPECT_EQ(pads.read(0), bitOf("PAD_B"));
}

TEST_F(SdlGamePadsTest, APadPluggedInAsAnotherDeviceGoesIsFound) {
    // A joystick SDL has no controller mapping for: no slot.
    const int wheel = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_WHEEL, 2, 4, 0);
    ASSERT_GE(wheel, 0) << SDL_GetError();
    EXPECT_EQ(pads.read(0), std::nullopt);
    // Between two reads it goes and a pad comes: as many devices as before.
    ASSERT_EQ(SDL_JoystickDetachVirtual(wheel), 0) << SDL_GetError();
    SDL_Joystick* joystick = plug();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_Y, SDL_PRESSED);
    EXPECT_EQ(pads.read(0), bitOf("PAD_Y"));
}

TEST_F(SdlGamePadsTest, AChordOnAVirtualPadIsCapturedAsPadKeys) {
    SDL_Joystick* joystick = plug();
    FakeKeyboard keyboard;
    FakeMessageBoxes boxes;
    FakeCaptureView view;
    HotkeyBinding binding;
    CapturePoller poller(keyboard, boxes, "trainer", binding, view);
    ASSERT_TRUE(poller.open(0, false, false));
    PadPoller schedule(pads);
    poller.setPadButtons(schedule.read(0)); // the first look finds the controller
    EXPECT_EQ(binding.count, 0);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MAX);
    poller.setPadButtons(schedule.read(PadPoller::kReadIntervalMs));
    EXPECT_EQ(bindingText(binding), "PAD_LB PAD_RT PAD_A ");
    EXPECT_EQ(view.events().back(), "text: PAD_LB  PAD_RT  PAD_A ");
}

TEST_F(SdlGamePadsTest, TheHotkeyThreadAndACaptureRunReadAtOnceThreaded) {
    SDL_Joystick* joystick = plug();
    ASSERT_EQ(pads.read(0), PadButtons{0});
    std::atomic<bool> pressing{true};
    std::atomic<int> wrong{0};
    const auto reader = [&] {
        while (pressing.load()) {
            const auto down = pads.read(0);
            const auto second = pads.read(1);
            if (!down || (*down != 0 && *down != bitOf("PAD_A")) || (second && *second != 0)) {
                ++wrong;
            }
        }
    };
    {
        std::jthread hotkeys(reader);
        std::jthread capture(reader);
        // A button goes up and down while a second pad comes and goes, taking and freeing slot 1.
        for (int i = 0; i < 200; ++i) {
            SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, i % 2 == 0 ? SDL_PRESSED : SDL_RELEASED);
            if (i % 20 == 0) {
                SDL_JoystickClose(plug());
            } else if (i % 20 == 10) {
                ASSERT_EQ(SDL_JoystickDetachVirtual(1), 0) << SDL_GetError();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        pressing.store(false);
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST(SdlSubsystemsTest, SdlIsHeldOncePerProcessAndLetGoByTheLast) {
    {
        const SdlGamePads pads;
        ASSERT_TRUE(pads.available());
        {
            const SdlSubsystems window(SDL_INIT_GAMECONTROLLER);
            EXPECT_TRUE(window.held());
        }
        EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
        EXPECT_STREQ(SDL_GetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS), "1");
        EXPECT_STREQ(SDL_GetHint(SDL_HINT_NO_SIGNAL_HANDLERS), "1");
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
}

} // namespace
