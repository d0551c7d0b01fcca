#pragma once

#include "common/linux/FileDescriptor.h"

#include <chrono>
#include <csignal>
#include <optional>

// The signals trainer-run takes for itself: a child that ended, and those
// that ask a program to end or that a launcher passes on to the game. They
// are blocked in every thread (the mask is set before the first thread
// starts, and threads inherit it) and read from a signalfd by the main thread
// alone, so no handler ever runs in the middle of another thread's work.
class SignalWait {
public:
    // Blocks the signals in the calling thread and opens the descriptor; call
    // it before any thread starts. valid() is false when the system refuses.
    SignalWait();
    SignalWait(const SignalWait&) = delete;
    SignalWait& operator=(const SignalWait&) = delete;

    [[nodiscard]] bool valid() const { return fd_.valid(); }
    // The mask from before: what a command that is started gets back.
    [[nodiscard]] const sigset_t& previousMask() const { return previous_; }

    struct Arrived {
        int signal = 0;
        pid_t sender = 0;
    };
    // The next signal, or none when `timeout` passed first.
    [[nodiscard]] std::optional<Arrived> next(std::chrono::milliseconds timeout);

private:
    FileDescriptor fd_;
    sigset_t previous_{};
};
