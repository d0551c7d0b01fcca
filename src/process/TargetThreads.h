#pragma once

#include <cstdint>
#include <vector>

// The game's threads, held still while bytes they may be running are
// rewritten (a site's jump, a Swap's patch in code), so that no thread ever
// fetches half of the old bytes and half of the new. The rules (how long to
// hold, what to do when a thread stands inside the bytes) live in the core;
// a backend only stops, reports and lets go.
class TargetThreads {
public:
    virtual ~TargetThreads() = default;
    // Stops every thread of the game and gives where each one stands (its
    // instruction pointer). False when they could not all be stopped; then
    // none is left held.
    [[nodiscard]] virtual bool hold(std::vector<uint64_t>& instructionPointers) = 0;
    // Lets every thread that hold() stopped run on.
    virtual void release() = 0;
};
