#pragma once

#include "BusyThread.h"

#include <atomic>

namespace demogame {

// A thread of the game that reads the clock in a tight loop and keeps, at
// kLongestStall, the longest time between two of its reads: how long this
// thread stood still (held by a trainer, or not given a core). A benchmark
// writes 0 there, holds the game and reads it back, to see the hold from
// the game's side. Makes no system call in its loop, so a busy Wine server
// never stops it.
class StallMeter {
public:
    void start() { thread_.start(); }
    void stop() { thread_.stop(); }

private:
    static void loop(void* self, const std::atomic<bool>& go);

    BusyThread thread_{&StallMeter::loop, this};
};

} // namespace demogame
