#include "engine/HotkeyFixture.h"
#include "engine/PassSchedule.h"

#include <algorithm>

namespace {

using Calls = std::vector<std::string>;

// Row 0: a SetValue entry at 0x1000, off (never written by a pass).
// Row 1: a Toggle entry at 0x2000 that is on (each enforcement pass writes 0x2000).
// Each sensing pass reads 0x1000 and 0x2000.
class PassScheduleTest : public HotkeyFixture {
protected:
    void SetUp() override {
        ConfirmedAdress on = record(EntryKind::Toggle, GroupRole::Solo, 0x2000, 9);
        on.active = 1;
        loadRows({HotkeyBinding{}}, {on});
        memoryCalls();
    }

    [[nodiscard]] bool has(const Calls& calls, const char* call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

TEST_F(PassScheduleTest, EnforcementThenSensing) {
    PassSchedule schedule(trainer, clock);
    clock.advance(701);
    schedule.run();
    EXPECT_EQ(memoryCalls(), (Calls{"W2000", "R1000", "R2000"}));
}

TEST_F(PassScheduleTest, TheThreadSleepsUntilMoreThanEachPeriodHasPassedAcrossTheTickCountWrap) {
    // Driven as its thread drives it: each sleep lasts what run() asked for.
    for (const uint32_t start : {kStart, 0xFFFFFF38u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(start);
        clock.set(start);
        PassSchedule schedule(trainer, clock);
        std::vector<uint32_t> enforcedAt;
        std::vector<uint32_t> sensedAt;
        std::vector<int64_t> sleeps;
        while (clock.now() - start < 1500) {
            const auto sleep = schedule.run();
            const Calls calls = memoryCalls();
            if (has(calls, "W2000")) {
                enforcedAt.push_back(clock.now() - start);
            }
            if (has(calls, "R2000")) {
                sensedAt.push_back(clock.now() - start);
            }
            sleeps.push_back(sleep.count());
            clock.advance(static_cast<uint32_t>(sleep.count()));
        }
        EXPECT_EQ(enforcedAt, (std::vector<uint32_t>{201, 402, 603, 804, 1005, 1206, 1407}));
        EXPECT_EQ(sensedAt, (std::vector<uint32_t>{701, 1402}));
        // Never a sleep of 0 (a busy thread), never one past a pass that is due.
        EXPECT_EQ(sleeps, (std::vector<int64_t>{201, 201, 201, 98, 103, 201, 201, 196, 5, 201}));
    }
}

TEST_F(PassScheduleTest, EachPeriodRestartsAtTheTickAfterItsPass) {
    PassSchedule schedule(trainer, clock);
    clock.advance(250);
    EXPECT_EQ(schedule.run().count(), 201); // the pass took no time on this clock
    EXPECT_EQ(memoryCalls(), Calls{"W2000"});
    clock.advance(200); // exactly 200 since the pass
    EXPECT_EQ(schedule.run().count(), 1);
    EXPECT_EQ(memoryCalls(), Calls{});
    clock.advance(1);
    schedule.run();
    EXPECT_EQ(memoryCalls(), Calls{"W2000"});
}

} // namespace
