// The passes on their own thread, stepped by a hand-moved clock. Run under
// ThreadSanitizer by the native-tsan build.
#include "engine/HotkeyFixture.h"
#include "engine/PassesThread.h"

#include <algorithm>

namespace {

[[nodiscard]] int countOf(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

using PassesThreaded = HotkeyFixture;

TEST_F(PassesThreaded, ThePassesRunOnTheirScheduleAndStopWhileAsleep) {
    // Row 0: SetValue at 0x1000, off; row 1: Toggle at 0x2000, on.
    ConfirmedAdress on = record(EntryKind::Toggle, GroupRole::Solo, 0x2000, 9);
    on.active = 1;
    loadRows({HotkeyBinding{}}, {on});
    memoryCalls();
    std::vector<std::string> calls;
    {
        PassesThread thread(trainer, clock);
        int sleeps = 1;
        clock.waitForSleeps(sleeps);
        for (const uint32_t ms : {201u, 201u, 201u, 98u}) { // to 201, 402, 603 and 701 ms
            clock.advance(ms);
            clock.waitForSleeps(++sleeps);
        }
        calls = memoryCalls(); // it sleeps: nothing changes now
    } // destroyed during its fifth sleep
    EXPECT_EQ(countOf(calls, "W2000"), 3);
    EXPECT_EQ(countOf(calls, "R1000"), 1);
    EXPECT_EQ(countOf(calls, "R2000"), 1);
    EXPECT_EQ(countOf(calls, "W1000"), 0);
}

} // namespace
