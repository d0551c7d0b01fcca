#pragma once

#include "input/KeyboardDevice.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The keys of two sources that may both hear the same keyboard: the X
// server, and the evdev devices that it reads as well. A key event of one
// source that matches one of the other source's (same key, same direction)
// heard within kEchoWindowMs, and not yet matched, is the same key stroke told
// twice: it is passed over. Events match in the order they came, so two quick
// taps stay two. What only one source hears (keys sent through XTest, a
// keyboard this process cannot read, a desktop whose X server sees no keys
// while another window has the focus) passes as it comes. Times are
// millisecond ticks (wrap-around safe); used by one thread at a time.
class KeyEventMerge {
public:
    enum class Source : uint8_t { Display, Devices };

    // Far more than the X server ever lags behind the kernel's device; short
    // enough that a key sent on purpose through the other source is never lost.
    static constexpr uint32_t kEchoWindowMs = 250;

    // True when `event` is news; false when it is the other source's account of one passed already.
    [[nodiscard]] bool pass(Source source, KeyEvent event, uint32_t nowMs);

private:
    struct Heard {
        KeyEvent event;
        Source source;
        uint32_t at;
    };
    static constexpr size_t kHeld = 64; // unmatched events kept; the oldest goes first

    void forgetBefore(uint32_t nowMs);

    std::array<Heard, kHeld> heard_{}; // a ring: first_ is the oldest
    size_t first_ = 0;
    size_t count_ = 0;
};
