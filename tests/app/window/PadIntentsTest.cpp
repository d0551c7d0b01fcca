// A controller's buttons as the window's intents: taps, chords and a held D-pad.
#include "app/window/PadIntents.h"

#include <gtest/gtest.h>

namespace {

using Intents = std::vector<WindowIntent>;
using enum WindowIntent;

constexpr PadButtons kUp = 1u << 0;
constexpr PadButtons kDown = 1u << 1;
constexpr PadButtons kRight = 1u << 3;
constexpr PadButtons kLB = 1u << 8;
constexpr PadButtons kRB = 1u << 9;
constexpr PadButtons kA = 1u << 12;
constexpr PadButtons kB = 1u << 13;
constexpr PadButtons kX = 1u << 14;
constexpr PadButtons kY = 1u << 15;

struct Read {
    uint32_t at;
    PadButtons down;
};

Intents play(const std::vector<Read>& reads, PadIntents intents = {}) {
    Intents all;
    for (const Read& r : reads) {
        for (const WindowIntent i : intents.next(r.down, r.at)) {
            all.push_back(i);
        }
    }
    return all;
}

TEST(PadIntents, ButtonsActWhenTheyComeUpAndTheDpadWhenItGoesDown) {
    const struct {
        const char* name;
        std::vector<Read> reads;
        Intents expected;
    } cases[] = {
        {"A pressed and let go", {{0, kA}, {50, 0}}, {Press}},
        {"A still held: nothing yet", {{0, kA}, {500, kA}}, {}},
        {"B", {{0, kB}, {50, 0}}, {Back}},
        {"X", {{0, kX}, {50, 0}}, {Erase}},
        {"either shoulder", {{0, kLB}, {50, 0}, {100, kRB}, {150, 0}}, {Hotkey, Hotkey}},
        {"Y means nothing", {{0, kY}, {50, 0}}, {}},
        {"the D-pad moves as it goes down", {{0, kDown}, {50, 0}, {100, kUp}}, {Down, Up}},
        {"a chord of LB and A is no tap", {{0, kLB}, {30, kLB | kA}, {60, kLB}, {90, 0}}, {}},
        {"both at once, let go one by one", {{0, kLB | kA}, {30, kA}, {60, 0}}, {}},
        {"a D-pad with a button held is a chord too", {{0, kLB}, {30, kLB | kRight}, {60, 0}}, {}},
        {"after a chord, a clean tap counts again", {{0, kLB | kA}, {30, 0}, {60, kA}, {90, 0}}, {Press}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play(c.reads), c.expected);
    }
}

TEST(PadIntents, AHeldDpadRepeatsAfterADelay) {
    const uint32_t first = PadIntents::kRepeatDelayMs;
    const uint32_t step = PadIntents::kRepeatIntervalMs;
    EXPECT_EQ(play({{0, kDown}, {first - 1, kDown}}), (Intents{Down}));
    EXPECT_EQ(play({{0, kDown}, {first, kDown}, {first + step - 1, kDown}, {first + step, kDown}}),
              (Intents{Down, Down, Down}));
    EXPECT_EQ(play({{0, kDown}, {first - 10, 0}, {first + 10, 0}}), (Intents{Down}));
}

TEST(PadIntents, ButtonsHeldWhenForgottenDoNotActWhenLetGo) {
    PadIntents intents;
    EXPECT_TRUE(intents.next(kLB | kA, 0).empty()); // a chord captured by the hotkey dialog
    intents.forgetHeld();
    EXPECT_TRUE(intents.next(kLB, 10).empty());
    EXPECT_TRUE(intents.next(0, 20).empty());
    EXPECT_TRUE(intents.next(kA, 30).empty());
    EXPECT_EQ(intents.next(0, 40), (Intents{Press}));

    PadIntents single;
    (void)single.next(kA, 0);
    single.forgetHeld();
    EXPECT_TRUE(single.next(0, 10).empty());
}

} // namespace
