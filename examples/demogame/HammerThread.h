#pragma once

#include "common/win32/WindowsApi.h"

#include <atomic>
#include <cstdint>

namespace demogame {

// A second thread of the game that runs the hurt code in a tight loop on a
// sparring dummy of its own (an object laid out like the hero, never moved):
// a trainer that rewrites the hurt code must do it while no thread stands
// inside the bytes it replaces. Counts its calls at kHammerCalls.
class HammerThread {
public:
    HammerThread() = default;
    ~HammerThread() { stop(); }
    HammerThread(const HammerThread&) = delete;
    HammerThread& operator=(const HammerThread&) = delete;

    // Allocates the dummy and publishes it; false when it cannot be had.
    bool prepare();
    void start();
    void stop();
    [[nodiscard]] bool running() const { return thread_ != nullptr; }

private:
    static DWORD WINAPI run(void* self);

    uint64_t dummy_ = 0;
    std::atomic<bool> go_{false};
    HANDLE thread_ = nullptr;
};

} // namespace demogame
