// The hotkey thread on a hand-moved clock, and beside a user-interface thread
// that runs actions and rebinds rows. Run under ThreadSanitizer by the
// native-tsan build.
#include "engine/EntryActions.h"
#include "engine/HotkeyCycle.h"
#include "engine/HotkeyFixture.h"
#include "engine/HotkeyThread.h"
#include "fakes/LockedRowList.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr uint8_t kA = 0x1E;
using Calls = std::vector<std::string>;

[[nodiscard]] int countOf(const Calls& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// Row 0: SetValue at 0x1000 bound to A; row 1: Toggle at 0x2000, on.
class HotkeyThreaded : public HotkeyFixture {
protected:
    void loadTwoRows() {
        ConfirmedAdress on = record(EntryKind::Toggle, GroupRole::Solo, 0x2000, 9);
        on.active = 1;
        loadRows({bind({kA})}, {on});
        memoryCalls();
    }
};

TEST_F(HotkeyThreaded, ReadsEveryHundredMillisecondsRunsThePassesAndStopsWhileAsleep) {
    loadTwoRows();
    keyboard.hold({kA});
    Calls calls;
    {
        HotkeyThread thread(trainer, poller, clock);
        clock.waitForSleeps(1);
        for (int i = 2; i <= 9; ++i) { // turns at 0, 100, ..., 800 ms
            clock.advance(100);
            clock.waitForSleeps(i);
        }
        calls = memoryCalls(); // the thread sleeps: nothing changes now
    } // destroyed during its ninth sleep

    EXPECT_EQ(countOf(keyboard.calls(), "GetDeviceState"), 9);
    EXPECT_EQ(countOf(calls, "W1000"), 1);                    // A held: fired at 0 ms only
    EXPECT_EQ(countOf(calls, "W2000"), 2);                    // enforced at 300 and 600 ms
    EXPECT_EQ(countOf(calls, "R1000"), 1);                    // sensed at 800 ms
    EXPECT_EQ(clock.sleeps(), 9);
    EXPECT_TRUE(keyboard.calls().back() == "GetDeviceState"); // the poller is left to its owner
}

TEST_F(HotkeyThreaded, PassesGoOnWhenTheKeyboardFailedToOpen) {
    keyboard.createInputResult = static_cast<int32_t>(0x80004005U);
    keyboard.createInputFills = false;
    loadTwoRows();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    keyboard.hold({kA});
    Calls calls;
    {
        HotkeyThread thread(trainer, poller, clock);
        clock.waitForSleeps(1);
        for (int i = 2; i <= 9; ++i) {
            clock.advance(100);
            clock.waitForSleeps(i);
        }
        calls = memoryCalls();
    }
    EXPECT_TRUE(keyboard.calls().empty());
    EXPECT_EQ(countOf(calls, "W1000"), 0);
    EXPECT_EQ(countOf(calls, "W2000"), 2);
    EXPECT_EQ(countOf(calls, "R2000"), 1);
}

// The user-interface thread runs the row's action and rewrites its binding
// while the hotkey thread keeps firing it: every flip is counted once.
TEST_F(HotkeyThreaded, HotkeysAndTheUserInterfaceShareTheRowsSafely) {
    ManualClock running(kStart, true); // straight through: one turn per 100 ms of fake time
    LockedRowList rows;
    trainer.list = &rows;
    HotkeyPoller hotkeys(keyboard, boxes, "trainer", trainer, running);
    load({record(EntryKind::Toggle, GroupRole::Solo, 0x1000)});
    {
        std::lock_guard lock(trainer.mutex);
        trainer.rowHotkeys[0] = bind({kA});
    }
    ASSERT_TRUE(hotkeys.open(1, false, false));
    keyboard.hold({kA});

    constexpr int kUserActions = 300;
    {
        HotkeyThread thread(trainer, hotkeys, running);
        running.waitForSleeps(1);
        for (int i = 0; i < kUserActions; ++i) {
            applyRowAction(trainer, 0);
            std::lock_guard lock(trainer.mutex);
            trainer.rowHotkeys[0] = bind({kA});
        }
    }
    // With turns 100 ms apart the row fires at turns 0, 11, 22, ...
    const int reads = countOf(keyboard.calls(), "GetDeviceState");
    const int firings = (reads - 1) / 11 + 1;
    EXPECT_EQ(entry(1).active, (firings + kUserActions) % 2);
}

} // namespace
