#pragma once

#include "common/TickClock.h"

// GetTickCount, and a sleep that ends early when the stop is requested.
class Win32TickClock final : public TickClock {
public:
    [[nodiscard]] uint32_t now() override;
    [[nodiscard]] bool sleep(std::chrono::milliseconds duration, std::stop_token stop) override;
};
