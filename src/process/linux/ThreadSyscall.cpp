#include "process/linux/ThreadSyscall.h"

#include "process/linux/Ptrace.h"

#include <csignal>
#include <optional>
#include <utility>

namespace {

// A thread that this thread has seized: let go when this goes, with its own
// registers (and system call filter) again once they are kept here, and with
// the signal given to letGo(); a thread that has ended is only forgotten. So
// no way out of callInThread leaves a game thread traced or with our registers.
class SeizedThread {
public:
    explicit SeizedThread(int tid) noexcept : tid_(tid) {}
    ~SeizedThread() { letGo(0); }
    SeizedThread(const SeizedThread&) = delete;
    SeizedThread& operator=(const SeizedThread&) = delete;

    // What is put back before it is let go.
    void keep(const user_regs_struct& saved, const std::optional<SyscallDispatch>& dispatch) {
        saved_ = saved;
        dispatch_ = dispatch;
    }
    void letGo(int signal) noexcept {
        if (tid_ == 0) {
            return;
        }
        if (saved_) {
            static_cast<void>(writeRegisters(tid_, *saved_));
            if (dispatch_ && dispatch_->mode != 0) {
                static_cast<void>(writeSyscallDispatch(tid_, *dispatch_));
            }
        }
        static_cast<void>(detachThread(std::exchange(tid_, 0), signal));
    }
    // It has ended: nothing is left to let go.
    void gone() noexcept { tid_ = 0; }

private:
    int tid_;
    std::optional<user_regs_struct> saved_;
    std::optional<SyscallDispatch> dispatch_;
};

} // namespace

ThreadSyscall callInThread(int tid, uint64_t syscallAt, uint64_t number, const std::array<uint64_t, 6>& arguments) {
    using Outcome = ThreadSyscall::Outcome;
    int error = 0;
    if (!seizeThread(tid, error)) {
        return {Outcome::Refused};
    }
    SeizedThread seized(tid);
    const ThreadStop first = nextStop(tid);
    if (first.kind == ThreadStop::Kind::Gone) {
        seized.gone();
        return {Outcome::Gone};
    }
    if (first.kind == ThreadStop::Kind::Signal) {
        // It stopped to take a signal: it takes it, untouched, and we come back later.
        seized.letGo(first.signal);
        return {Outcome::Busy};
    }
    user_regs_struct saved{};
    if (!readRegisters(tid, saved) || saved.cs != kUserCodeSegment64) {
        return {Outcome::Refused};
    }
    // A game that filters its system calls (Wine can, by syscall user
    // dispatch) would take ours for its own: the filter is off for this one
    // call, where the kernel lets us say so.
    const std::optional<SyscallDispatch> dispatch = readSyscallDispatch(tid);
    if (dispatch && dispatch->mode != 0 && !writeSyscallDispatch(tid, SyscallDispatch{})) {
        return {Outcome::Blocked};
    }
    seized.keep(saved, dispatch);
    user_regs_struct call = saved;
    call.rip = syscallAt;
    call.rax = number;
    // Not inside a system call: the kernel would otherwise restart the one
    // the thread was stopped in, over ours, when it is resumed.
    call.orig_rax = static_cast<unsigned long long>(-1);
    call.rdi = arguments[0];
    call.rsi = arguments[1];
    call.rdx = arguments[2];
    call.r10 = arguments[3];
    call.r8 = arguments[4];
    call.r9 = arguments[5];
    if (!writeRegisters(tid, call)) {
        return {Outcome::Refused};
    }
    // A job-control stop may come between: step again. A signal before the
    // instruction ran is handed back with the registers as they were.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!stepThread(tid)) {
            return {Outcome::Refused};
        }
        const ThreadStop stop = nextStop(tid);
        if (stop.kind == ThreadStop::Kind::Gone) {
            seized.gone();
            return {Outcome::Gone};
        }
        user_regs_struct now{};
        if (!readRegisters(tid, now)) {
            return {Outcome::Refused};
        }
        if (now.rip == syscallAt + 2) {
            // The instruction ran. Under syscall user dispatch the kernel made
            // no call and raised SIGSYS for the game's handler: it never sees it.
            if (stop.kind == ThreadStop::Kind::Signal && stop.signal == SIGSYS) {
                return {Outcome::Blocked};
            }
            // Our own step's trap is ours; any other signal is the thread's.
            const int pending = stop.kind == ThreadStop::Kind::Signal && stop.signal != SIGTRAP ? stop.signal : 0;
            seized.letGo(pending);
            return {Outcome::Made, static_cast<int64_t>(now.rax)};
        }
        if (now.rip != syscallAt) {
            return {Outcome::Refused};
        }
        if (stop.kind == ThreadStop::Kind::Signal) {
            seized.letGo(stop.signal);
            return {Outcome::Busy};
        }
    }
    return {Outcome::Busy};
}
