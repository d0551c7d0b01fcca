#pragma once

#include <chrono>
#include <stop_token>

// The pause between two process walks; time is an input so that tests never sleep.
class WalkPause {
public:
    virtual ~WalkPause() = default;
    // Waits `interval`; false when a stop request ended the wait early.
    [[nodiscard]] virtual bool pause(std::chrono::milliseconds interval, std::stop_token stop) = 0;
};

// A real pause that a stop request cuts short.
class StoppableSleep final : public WalkPause {
public:
    [[nodiscard]] bool pause(std::chrono::milliseconds interval, std::stop_token stop) override;
};
