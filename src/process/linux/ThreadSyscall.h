#pragma once

#include <array>
#include <cstdint>
#include <optional>

// The result of a system call made in a game thread: what the kernel
// returned (a negative errno when the call failed), or why none was made.
struct ThreadSyscall {
    enum class Outcome : unsigned char {
        Made,     // `value` is the kernel's answer
        Busy,     // the thread was about to take a signal: nothing was done; try again
        Refused,  // the thread cannot be traced, stopped or set up (or is not 64-bit)
        Blocked,  // the game filters its system calls (syscall user dispatch): nothing was done
        Gone,     // the thread ended
    };
    Outcome outcome = Outcome::Refused;
    int64_t value = 0;
};

// Makes system call `number` with `arguments` in thread `tid`: stops the
// thread with ptrace, points it at a `syscall` instruction at `syscallAt`
// (any 0F 05 in the game's executable memory), runs that one instruction
// and puts every register back as it was, then lets the thread go, handing
// back the signal it was about to take, if any. A thread stopped inside a
// system call of its own goes back into it afterwards, as if never stopped.
// Must not be called for a thread that the calling thread already traces.
[[nodiscard]] ThreadSyscall callInThread(int tid, uint64_t syscallAt, uint64_t number,
                                         const std::array<uint64_t, 6>& arguments);
