#include "process/linux/Ptrace.h"

#include <sys/ptrace.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace {

// The wait options: stops of a traced thread (a clone child of its own
// process), only among the calling thread's tracees.
constexpr int kWaitOptions = __WALL | __WNOTHREAD;

ThreadStop stopOf(int status) {
    if (WIFSTOPPED(status)) {
        if ((status >> 16) == PTRACE_EVENT_STOP) {
            return {ThreadStop::Kind::Event, 0};
        }
        return {ThreadStop::Kind::Signal, WSTOPSIG(status)};
    }
    return {ThreadStop::Kind::Gone, 0};
}

} // namespace

bool seizeThread(int tid, int& error) {
    if (::ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0) {
        error = errno;
        return false;
    }
    if (::ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0) {
        error = errno;
        // Seized but not asked to stop: it ended meanwhile, which its wait shows.
        return false;
    }
    return true;
}

std::optional<ThreadStop> waitForStop(int tid, std::chrono::steady_clock::time_point deadline) {
    // A stop comes within microseconds unless the thread sleeps in the kernel
    // where it cannot be interrupted: look often at first, then less often.
    auto pause = std::chrono::microseconds(20);
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(tid, &status, kWaitOptions | WNOHANG);
        if (got == tid) {
            return stopOf(status);
        }
        if (got < 0 && errno != EINTR) {
            return ThreadStop{}; // no such tracee: it has ended and been reaped
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(1000));
    }
}

ThreadStop waitForStopForever(int tid) {
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(tid, &status, kWaitOptions);
        if (got == tid) {
            return stopOf(status);
        }
        if (got < 0 && errno != EINTR) {
            return ThreadStop{};
        }
    }
}

ThreadStop nextStop(int tid) {
    if (const auto stop = waitForStop(tid, std::chrono::steady_clock::now() + kStopDeadline)) {
        return *stop;
    }
    return waitForStopForever(tid);
}

bool detachThread(int tid, int signal) {
    return ::ptrace(PTRACE_DETACH, tid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal))) == 0;
}

bool readRegisters(int tid, user_regs_struct& registers) {
    return ::ptrace(PTRACE_GETREGS, tid, nullptr, &registers) == 0;
}

bool writeRegisters(int tid, const user_regs_struct& registers) {
    return ::ptrace(PTRACE_SETREGS, tid, nullptr, &registers) == 0;
}

bool stepThread(int tid) {
    return ::ptrace(PTRACE_SINGLESTEP, tid, nullptr, nullptr) == 0;
}

namespace {

// Linux 6.4's requests; older headers lack them.
constexpr int kGetSyscallDispatch = 0x4210;
constexpr int kSetSyscallDispatch = 0x4211;

} // namespace

std::optional<SyscallDispatch> readSyscallDispatch(int tid) {
    SyscallDispatch dispatch;
    if (::ptrace(static_cast<__ptrace_request>(kGetSyscallDispatch), tid, reinterpret_cast<void*>(sizeof dispatch),
                 &dispatch) != 0) {
        return std::nullopt;
    }
    return dispatch;
}

bool writeSyscallDispatch(int tid, const SyscallDispatch& dispatch) {
    SyscallDispatch copy = dispatch;
    return ::ptrace(static_cast<__ptrace_request>(kSetSyscallDispatch), tid, reinterpret_cast<void*>(sizeof copy),
                    &copy) == 0;
}
