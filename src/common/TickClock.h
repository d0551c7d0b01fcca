#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>

// The time of the background loops: a millisecond tick count that wraps at
// 2^32 (compare two ticks only by their unsigned difference), and a sleep that
// a stop request cuts short. Time is an input so that tests step it by hand.
class TickClock {
public:
    virtual ~TickClock() = default;
    [[nodiscard]] virtual uint32_t now() = 0;
    // Waits `duration`; false when a stop request ended the wait (or came before it).
    [[nodiscard]] virtual bool sleep(std::chrono::milliseconds duration, std::stop_token stop) = 0;
};

// True when more than `periodMs` milliseconds lie between `since` and `now`,
// wrap-around included.
[[nodiscard]] constexpr bool moreThan(uint32_t periodMs, uint32_t since, uint32_t now) {
    return static_cast<uint32_t>(now - since) > periodMs;
}
