#include "input/linux/KeyEventMerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Source = KeyEventMerge::Source;
constexpr Source X = Source::Display;
constexpr Source Ev = Source::Devices;

struct Heard {
    Source source;
    uint8_t code;
    bool down;
    uint32_t at;
};

// What passes of the events, as "F1 down"-like texts with the source.
std::vector<std::string> passed(KeyEventMerge& merge, const std::vector<Heard>& events) {
    std::vector<std::string> out;
    for (const Heard& h : events) {
        if (merge.pass(h.source, KeyEvent{h.code, h.down}, h.at)) {
            out.push_back(std::string(h.source == X ? "x " : "ev ") + std::to_string(h.code) +
                          (h.down ? " down" : " up"));
        }
    }
    return out;
}

TEST(KeyEventMergeTest, OneKeyStrokeHeardByBothSourcesPassesOnce) {
    const struct {
        const char* name;
        std::vector<Heard> events;
        std::vector<std::string> passed;
    } cases[] = {
        {"the device first, then the X server's echo",
         {{Ev, 0x3B, true, 100}, {Ev, 0x3B, false, 110}, {X, 0x3B, true, 112}, {X, 0x3B, false, 113}},
         {"ev 59 down", "ev 59 up"}},
        {"the X server first",
         {{X, 0x3B, true, 100}, {Ev, 0x3B, true, 101}, {X, 0x3B, false, 150}, {Ev, 0x3B, false, 151}},
         {"x 59 down", "x 59 up"}},
        {"two quick taps told by both stay two",
         {{Ev, 0x1E, true, 100}, {Ev, 0x1E, false, 105}, {Ev, 0x1E, true, 110}, {Ev, 0x1E, false, 115},
          {X, 0x1E, true, 120}, {X, 0x1E, false, 121}, {X, 0x1E, true, 122}, {X, 0x1E, false, 123}},
         {"ev 30 down", "ev 30 up", "ev 30 down", "ev 30 up"}},
        {"a chord in another order on each side",
         {{Ev, 0x1D, true, 100}, {Ev, 0x3B, true, 101}, {X, 0x3B, true, 102}, {X, 0x1D, true, 103}},
         {"ev 29 down", "ev 59 down"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyEventMerge merge;
        EXPECT_EQ(passed(merge, c.events), c.passed);
    }
}

TEST(KeyEventMergeTest, WhatOnlyOneSourceHearsPasses) {
    const struct {
        const char* name;
        std::vector<Heard> events;
        std::vector<std::string> passed;
    } cases[] = {
        {"keys through XTest, no device",
         {{X, 0x3B, true, 100}, {X, 0x3B, false, 105}, {X, 0x3B, true, 110}, {X, 0x3B, false, 115}},
         {"x 59 down", "x 59 up", "x 59 down", "x 59 up"}},
        {"a device while the X server hears nothing",
         {{Ev, 0x3B, true, 100}, {Ev, 0x3B, false, 105}},
         {"ev 59 down", "ev 59 up"}},
        {"another key, or the other direction, is no echo",
         {{Ev, 0x3B, true, 100}, {X, 0x3C, true, 101}, {X, 0x3B, false, 102}},
         {"ev 59 down", "x 60 down", "x 59 up"}},
        {"an echo is matched once only",
         {{Ev, 0x3B, true, 100}, {X, 0x3B, true, 101}, {X, 0x3B, true, 102}},
         {"ev 59 down", "x 59 down"}},
        {"past the window it is a key of its own",
         {{Ev, 0x3B, true, 100}, {X, 0x3B, true, 100 + KeyEventMerge::kEchoWindowMs + 1}},
         {"ev 59 down", "x 59 down"}},
        {"at the window's end still the echo",
         {{Ev, 0x3B, true, 100}, {X, 0x3B, true, 100 + KeyEventMerge::kEchoWindowMs}},
         {"ev 59 down"}},
        {"across the tick count's wrap",
         {{Ev, 0x3B, true, 0xFFFFFFF0U}, {X, 0x3B, true, 0x10}},
         {"ev 59 down"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyEventMerge merge;
        EXPECT_EQ(passed(merge, c.events), c.passed);
    }
}

TEST(KeyEventMergeTest, WhenMoreGoUnmatchedThanItKeepsTheOldestAreForgotten) {
    KeyEventMerge merge;
    // 65 different key-downs from the devices, none echoed yet: the first is forgotten.
    for (uint8_t code = 1; code <= 65; ++code) {
        EXPECT_TRUE(merge.pass(Ev, KeyEvent{code, true}, 100));
    }
    EXPECT_FALSE(merge.pass(X, KeyEvent{2, true}, 101));
    EXPECT_FALSE(merge.pass(X, KeyEvent{65, true}, 101));
    EXPECT_TRUE(merge.pass(X, KeyEvent{1, true}, 101));
}

} // namespace
