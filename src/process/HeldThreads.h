#pragma once

#include "model/MemoryResult.h"

#include <cstdint>
#include <functional>
#include <span>

class TargetThreads;

// Bytes of the game's code about to be replaced.
struct CodeRange {
    uint64_t address = 0;
    uint64_t size = 0;
};

// How long a write waits for the game's threads to leave the bytes it
// replaces: `tries` holds at most, the game let run by `letRun` between two
// (a millisecond; time is an input, so tests pass their own).
struct HoldPatience {
    static constexpr unsigned kTries = 50;
    unsigned tries = kTries;
    std::function<void()> letRun;
};

// The game's threads held still for as long as this object lives, with none
// of them standing inside any of `ranges`: a thread stopped between the first
// and the last byte of an instruction that is being replaced would go on in
// the middle of the new bytes. While one does, the threads are let go, run a
// moment and are held again, up to the patience's tries.
//
// Nothing between holding and letting go may need a game thread's help (under
// Wine a protection change, a region query or an allocation in another process
// is carried out by one of its threads): change protection before, and put it
// back after.
class HeldThreads {
public:
    // `threads` may be null: a game whose threads cannot be seen (a test's
    // stand-in) is written without a hold.
    HeldThreads(TargetThreads* threads, std::span<const CodeRange> ranges, const HoldPatience& patience);
    ~HeldThreads();
    HeldThreads(const HeldThreads&) = delete;
    HeldThreads& operator=(const HeldThreads&) = delete;

    // Done when the bytes may be written now; ThreadsNotHeld or CodeInUse when not.
    [[nodiscard]] MemoryResult result() const { return result_; }
    // The holds it took, the first included.
    [[nodiscard]] unsigned holds() const { return holds_; }

private:
    TargetThreads* threads_;
    bool held_ = false;
    unsigned holds_ = 0;
    MemoryResult result_ = MemoryResult::ThreadsNotHeld;
};
