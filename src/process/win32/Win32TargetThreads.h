#pragma once

#include "common/win32/ProcessHandle.h"
#include "process/TargetThreads.h"

#include <cstdint>
#include <vector>

// Another process's threads, held with SuspendThread, with where each one
// stands from GetThreadContext (Wow64GetThreadContext for a 32-bit game seen
// from the 64-bit trainer); ResumeThread lets them go. The threads are found
// with NtGetNextThread, which walks the game's own threads (under Wine a
// Toolhelp snapshot of every thread of the system costs some 6 ms, and the
// game would be held through one to see that no new thread came); without
// it (before Vista), with a Toolhelp thread snapshot and OpenThread. Every
// one of these is looked up by name at run time: a system without either
// holds nothing, and so nothing is written into code there.
//
// Under Wine each of these calls is a round trip to its server, so a hold
// makes as few as it can while the game stands still: the threads are found
// before the first is stopped, all of one walk are stopped before the first
// is asked where it stands (by then most have stopped), and only the walk
// that sees no new thread runs with the game held; handles are closed after
// the game runs again. See also primeThreadHolds.
//
// Every thread handle is owned, and no thread is ever left suspended: a hold
// that fails lets go of those it stopped, and release() and the destructor
// resume each one held (in a game that has died meanwhile, nothing is left to
// resume). One caller at a time (the writes into code run under the model's lock).
class Win32TargetThreads final : public TargetThreads {
public:
    // `process` needs PROCESS_QUERY_INFORMATION and stays owned by the caller;
    // `wow64Game`: a 32-bit game on 64-bit Windows, seen from the 64-bit trainer.
    Win32TargetThreads(HANDLE process, uint32_t processId, bool wow64Game) noexcept
        : process_(process), processId_(processId), wow64Game_(wow64Game) {}
    ~Win32TargetThreads() override { release(); }
    Win32TargetThreads(const Win32TargetThreads&) = delete;
    Win32TargetThreads& operator=(const Win32TargetThreads&) = delete;

    [[nodiscard]] bool hold(std::vector<uint64_t>& instructionPointers) override;
    void release() override;

private:
    struct Found {
        DWORD id = 0;
        ProcessHandle thread;
    };
    // One walk over the game's threads: those not held yet, each with an
    // owned handle. False when the walk itself fails.
    bool findNew(std::vector<Found>& fresh);
    bool findListed(std::vector<Found>& fresh); // the same from a Toolhelp snapshot
    [[nodiscard]] bool held(DWORD id) const;
    // Stops thread `found`; false when it cannot be stopped.
    bool stop(Found found);
    // Where a stopped thread stands; false when it cannot be told.
    bool standing(HANDLE thread, uint64_t& at) const;

    HANDLE process_;
    uint32_t processId_;
    bool wow64Game_;
    struct Held {
        DWORD id = 0;
        ProcessHandle thread;
        bool standsKnown = false; // false for a thread that ended once stopped
        uint64_t at = 0;
    };
    std::vector<Held> held_; // in the order stopped
    // Handles a walk found for threads held already, closed with the hold,
    // once the game runs again.
    std::vector<ProcessHandle> walked_;
};
