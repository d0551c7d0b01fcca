// The hotkey thread on a hand-moved clock, and beside a user-interface thread
// that runs actions and rebinds rows while the passes run on their own thread.
// Run under ThreadSanitizer by the native-tsan build.
#include "engine/EntryActions.h"
#include "engine/HotkeyFixture.h"
#include "engine/HotkeyThread.h"
#include "engine/PassesThread.h"
#include "fakes/LockedRowList.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr uint8_t kA = 0x1E;
constexpr uint8_t kLCtrl = 0x1D;
constexpr uint8_t kF1 = 0x3B;

[[nodiscard]] int countOf(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

using HotkeyThreaded = HotkeyFixture;

TEST_F(HotkeyThreaded, AKeyWakesTheThreadAtOnceAndItStopsWhileWaiting) {
    loadRows({bind({kLCtrl, kF1})});
    {
        HotkeyThread thread(poller, pads, clock);
        clock.waitForSleeps(2); // the first turn's look, then a wait for the next look for controllers
        EXPECT_EQ(fired(), std::vector<int>{});
        keyboard.pressTogether({kLCtrl, kF1}); // one wake takes both
        clock.waitForSleeps(3); // woken, the events taken, and waiting again
        EXPECT_EQ(fired(), std::vector<int>{0});
    } // destroyed while it waits
    EXPECT_EQ(clock.now(), kStart); // nothing waited for the clock
    EXPECT_EQ(keyboard.calls().back(), "GetDeviceData"); // the poller is left to its owner
}

TEST_F(HotkeyThreaded, ControllersStillWorkWhenTheKeyboardFailedToOpen) {
    keyboard.createInputResult = static_cast<int32_t>(0x80004005U);
    keyboard.createInputFills = false;
    loadRows({bind({kPadKeyFirst + 12})}); // PAD_A
    ASSERT_EQ(boxes.boxes.size(), 1u);
    gamePads.plug(0);
    {
        HotkeyThread thread(poller, pads, clock);
        clock.waitForSleeps(2);
        gamePads.press(0, 1u << 12);
        clock.advance(10);
        clock.waitForSleeps(3);
        EXPECT_EQ(fired(), std::vector<int>{0});
    }
    EXPECT_TRUE(keyboard.calls().empty());
}

// The user-interface thread runs the row's action and rewrites its binding
// while the hotkey thread keeps firing it and the passes write and read the
// row: every flip is counted once.
TEST_F(HotkeyThreaded, HotkeysPassesAndTheUserInterfaceShareTheRowsSafely) {
    ManualClock running(kStart, true); // straight through: a look 1100 ms of fake time after each firing
    ManualClock passesClock(kStart, true);
    keyboard.clock = &running;
    LockedRowList rows;
    trainer.list = &rows;
    HotkeyPoller hotkeys(keyboard, boxes, "trainer", trainer, running);
    load({record(EntryKind::Toggle, GroupRole::Solo, 0x1000)});
    memory->map(0x1000, std::vector<uint8_t>(16, 0));
    attach();
    {
        std::lock_guard lock(trainer.mutex);
        trainer.rowHotkeys[0] = bind({kA});
    }
    ASSERT_TRUE(hotkeys.open(1, false, false));
    keyboard.hold({kA});

    constexpr int kUserActions = 300;
    {
        PassesThread passes(trainer, passesClock);
        HotkeyThread thread(hotkeys, pads, running);
        running.waitForSleeps(1);
        for (int i = 0; i < kUserActions; ++i) {
            applyRowAction(trainer, 0);
            std::lock_guard lock(trainer.mutex);
            trainer.rowHotkeys[0] = bind({kA});
        }
    }
    // The first look at the start, then one when the row's guard is over: each fires the row.
    const int firings = countOf(keyboard.calls(), "GetDeviceState");
    EXPECT_EQ(entry(1).active, (firings + kUserActions) % 2);
}

} // namespace
