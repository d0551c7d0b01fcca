#pragma once

#include "BusyThread.h"

#include <atomic>
#include <cstdint>

namespace demogame {

// A second thread of the game that runs the hurt code in a tight loop on a
// sparring dummy of its own (an object laid out like the hero, never moved):
// a trainer that rewrites the hurt code must do it while no thread stands
// inside the bytes it replaces. Counts its calls at kHammerCalls.
class HammerThread {
public:
    // Allocates the dummy and publishes it; false when it cannot be had.
    bool prepare();
    // Runs once the dummy is there.
    void start() {
        if (dummy_ != 0) {
            thread_.start();
        }
    }
    void stop() { thread_.stop(); }
    [[nodiscard]] bool running() const { return thread_.running(); }

private:
    static void loop(void* self, const std::atomic<bool>& go);

    uint64_t dummy_ = 0;
    BusyThread thread_{&HammerThread::loop, this};
};

} // namespace demogame
