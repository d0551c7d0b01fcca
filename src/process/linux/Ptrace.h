#pragma once

#include <sys/user.h>

#include <chrono>
#include <cstdint>
#include <optional>

// The ptrace calls of the backends, on one thread of another process at a
// time. A thread is traced by the one thread of ours that seized it: every
// call on it, detach included, must come from that thread. Waits are for that
// one thread alone (__WNOTHREAD), so they never take another's child.

// How a traced thread stopped.
struct ThreadStop {
    enum class Kind : unsigned char {
        Event,  // our interrupt, or a job-control stop: nothing to hand back
        Signal, // about to take `signal`, which it gets back when let go
        Gone,   // it has ended
    };
    Kind kind = Kind::Gone;
    int signal = 0;
};

// How long a thread may take to stop before the backends give up on it.
inline constexpr std::chrono::milliseconds kStopDeadline{1000};

// Starts tracing thread `tid` and asks it to stop; false (errno in `error`) when refused.
[[nodiscard]] bool seizeThread(int tid, int& error);
// The thread's next stop, or none once `deadline` has passed without one.
[[nodiscard]] std::optional<ThreadStop> waitForStop(int tid, std::chrono::steady_clock::time_point deadline);
// The thread's next stop, however long it takes (a thread asked to stop
// must be waited for before it can be let go).
[[nodiscard]] ThreadStop waitForStopForever(int tid);
// The thread's next stop: waited for past kStopDeadline too, since a thread
// asked to stop can only be let go once it has.
[[nodiscard]] ThreadStop nextStop(int tid);
// Lets a stopped thread go, handing it `signal` (0 for none); it is no longer traced.
bool detachThread(int tid, int signal);

[[nodiscard]] bool readRegisters(int tid, user_regs_struct& registers);
[[nodiscard]] bool writeRegisters(int tid, const user_regs_struct& registers);
// Runs one instruction of a stopped thread, handing it no signal.
[[nodiscard]] bool stepThread(int tid);

// A thread's syscall user dispatch (the kernel's layout): when `mode` is on,
// a system call made outside [offset, offset + len) while the byte at
// `selector` says so raises SIGSYS instead. Wine can use it.
struct SyscallDispatch {
    uint64_t mode = 0; // 0: off
    uint64_t selector = 0;
    uint64_t offset = 0;
    uint64_t len = 0;
};
// None when the kernel cannot say (before 6.4).
[[nodiscard]] std::optional<SyscallDispatch> readSyscallDispatch(int tid);
[[nodiscard]] bool writeSyscallDispatch(int tid, const SyscallDispatch& dispatch);

// The code segment of a 64-bit thread on x86_64 Linux.
inline constexpr unsigned long long kUserCodeSegment64 = 0x33;
