#pragma once

#include "common/win32/ProcessHandle.h"
#include "process/TargetThreads.h"

#include <cstdint>
#include <utility>
#include <vector>

// Another process's threads, held through a Toolhelp thread snapshot,
// OpenThread and SuspendThread, with where each one stands from
// GetThreadContext (Wow64GetThreadContext for a 32-bit game seen from the
// 64-bit trainer); ResumeThread lets them go. Toolhelp, OpenThread and
// Wow64GetThreadContext are looked up by name at run time: a system without
// them holds nothing, and so nothing is written into code there.
//
// Every thread handle is owned, and no thread is ever left suspended: a hold
// that fails lets go of those it stopped, and release() and the destructor
// resume each one held (in a game that has died meanwhile, nothing is left to
// resume). One caller at a time (the writes into code run under the model's lock).
class Win32TargetThreads final : public TargetThreads {
public:
    // `wow64Game`: a 32-bit game on 64-bit Windows, seen from the 64-bit trainer.
    Win32TargetThreads(uint32_t processId, bool wow64Game) noexcept : processId_(processId), wow64Game_(wow64Game) {}
    ~Win32TargetThreads() override { release(); }
    Win32TargetThreads(const Win32TargetThreads&) = delete;
    Win32TargetThreads& operator=(const Win32TargetThreads&) = delete;

    [[nodiscard]] bool hold(std::vector<uint64_t>& instructionPointers) override;
    void release() override;

private:
    // Stops the threads of one snapshot that are not held yet; false on a
    // thread that cannot be stopped. `added` tells whether there were any.
    bool holdNew(bool& added);
    // Where a stopped thread stands; false when it cannot be told.
    bool standing(HANDLE thread, uint64_t& at) const;

    uint32_t processId_;
    bool wow64Game_;
    std::vector<std::pair<DWORD, ProcessHandle>> held_; // thread id and handle, in the order stopped
};
