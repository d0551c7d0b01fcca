#include "engine/HotkeyCycle.h"
#include "engine/HotkeyFixture.h"

#include <algorithm>

namespace {

constexpr uint8_t kA = 0x1E;
using Calls = std::vector<std::string>;

// Row 0: a SetValue entry at 0x1000 bound to A (a firing writes 0x1000).
// Row 1: a Toggle entry at 0x2000 that is on (each enforcement pass writes 0x2000).
// Each sensing pass reads 0x1000 and 0x2000.
class HotkeyCycleTest : public HotkeyFixture {
protected:
    void SetUp() override {
        ConfirmedAdress on = record(EntryKind::Toggle, GroupRole::Solo, 0x2000, 9);
        on.active = 1;
        loadRows({bind({kA})}, {on});
        memoryCalls();
    }
};

TEST_F(HotkeyCycleTest, KeyboardThenEnforcementThenSensing) {
    HotkeyCycle cycle(trainer, poller, clock);
    clock.advance(701);
    keyboard.hold({kA});
    cycle.run();
    EXPECT_EQ(memoryCalls(), (Calls{"W1000", "W2000", "R1000", "R2000"}));
    EXPECT_EQ(keyboard.takeCalls(), Calls{"GetDeviceState"});
}

TEST_F(HotkeyCycleTest, PassesRunAfterMoreThanTheirPeriodAcrossTheTickCountWrap) {
    // Turns 100 ms apart from the start: enforcement once more than 200 ms have
    // passed since it last ran, sensing once more than 700 ms have.
    for (const uint32_t start : {kStart, 0xFFFFFF38u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(start);
        clock.set(start);
        HotkeyCycle cycle(trainer, poller, clock);
        std::vector<int> enforcedAt;
        std::vector<int> sensedAt;
        for (int turn = 0; turn <= 16; ++turn) {
            clock.set(start + 100 * static_cast<uint32_t>(turn));
            cycle.run();
            const Calls calls = memoryCalls();
            if (std::find(calls.begin(), calls.end(), "W2000") != calls.end()) {
                enforcedAt.push_back(turn * 100);
            }
            if (std::find(calls.begin(), calls.end(), "R2000") != calls.end()) {
                sensedAt.push_back(turn * 100);
            }
        }
        EXPECT_EQ(enforcedAt, (std::vector<int>{300, 600, 900, 1200, 1500}));
        EXPECT_EQ(sensedAt, (std::vector<int>{800, 1600}));
    }
}

TEST_F(HotkeyCycleTest, EachPeriodRestartsAtTheTickAfterItsPass) {
    HotkeyCycle cycle(trainer, poller, clock);
    clock.advance(250);
    cycle.run();
    EXPECT_EQ(memoryCalls(), Calls{"W2000"});
    clock.advance(200); // exactly 200 since the pass
    cycle.run();
    EXPECT_EQ(memoryCalls(), Calls{});
    clock.advance(1);
    cycle.run();
    EXPECT_EQ(memoryCalls(), Calls{"W2000"});
}

TEST_F(HotkeyCycleTest, PassesRunWhileThePollerFailedToOpen) {
    poller.close();
    keyboard.createInputResult = static_cast<int32_t>(0x80004005U);
    EXPECT_FALSE(poller.open(1, false, false));
    EXPECT_EQ(boxes.boxes.size(), 1u);
    keyboard.takeCalls();
    keyboard.hold({kA});

    HotkeyCycle cycle(trainer, poller, clock);
    clock.advance(701);
    cycle.run();
    EXPECT_EQ(memoryCalls(), (Calls{"W2000", "R1000", "R2000"}));
    EXPECT_TRUE(keyboard.takeCalls().empty());
}

} // namespace
