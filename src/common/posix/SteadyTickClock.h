#pragma once

#include "common/TickClock.h"

// The steady clock in milliseconds, and a sleep that a stop request cuts short.
class SteadyTickClock final : public TickClock {
public:
    [[nodiscard]] uint32_t now() override;
    [[nodiscard]] bool sleep(std::chrono::milliseconds duration, std::stop_token stop) override;
};
