#include "process/linux/GameTracer.h"

#include "process/linux/ProcFile.h"
#include "process/linux/Ptrace.h"
#include "process/linux/ThreadSyscall.h"

#include <sys/mman.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr int kMostRounds = 16;  // of listing the threads until no new one appears
constexpr int kMostAttempts = 3; // of a system call in one thread that was busy with a signal

bool failed(int64_t value) { return value < 0 && value > -4096; }

} // namespace

GameTracer::~GameTracer() {
    if (holdingHere()) {
        release();
    }
}

bool GameTracer::hold(std::vector<uint64_t>& instructionPointers) {
    if (holdingHere()) {
        return false; // already held by this very thread: a second hold would trace nothing new
    }
    std::unique_lock lock(mutex_);
    held_.clear();
    const auto isHeld = [&](int tid) { return std::ranges::any_of(held_, [&](const HeldThread& h) { return h.tid == tid; }); };
    bool complete = false;
    for (int round = 0; round < kMostRounds && !complete; ++round) {
        std::vector<int> fresh = threadIds(pid_);
        std::erase_if(fresh, isHeld);
        complete = fresh.empty();
        std::vector<int> seized;
        bool refused = false;
        for (int tid : fresh) {
            int error = 0;
            if (seizeThread(tid, error)) {
                seized.push_back(tid);
            } else if (error != ESRCH) {
                refused = true; // traced by someone else (a debugger), or not ours to trace
            }
        }
        bool late = false;
        for (int tid : seized) {
            const auto stop = waitForStop(tid, std::chrono::steady_clock::now() + kStopDeadline);
            if (!stop) {
                // It sleeps where it cannot be stopped: it is let go once it has stopped.
                late = true;
                const ThreadStop finally = waitForStopForever(tid);
                if (finally.kind != ThreadStop::Kind::Gone) {
                    static_cast<void>(detachThread(tid, finally.signal));
                }
                continue;
            }
            if (stop->kind != ThreadStop::Kind::Gone) {
                held_.push_back({tid, stop->signal});
            }
        }
        if (refused || late) {
            letGoOfHeld();
            return false;
        }
    }
    if (!complete || held_.empty()) {
        letGoOfHeld();
        return false;
    }
    instructionPointers.clear();
    for (const HeldThread& thread : held_) {
        user_regs_struct registers{};
        if (!readRegisters(thread.tid, registers)) {
            letGoOfHeld();
            return false;
        }
        instructionPointers.push_back(registers.rip);
    }
    holder_ = std::this_thread::get_id();
    static_cast<void>(lock.release()); // locked until release()
    return true;
}

void GameTracer::release() {
    if (!holdingHere()) {
        return; // only the thread that traces them may let them go
    }
    letGoOfHeld();
    holder_ = std::thread::id();
    mutex_.unlock();
}

void GameTracer::letGoOfHeld() {
    for (const HeldThread& thread : held_) {
        static_cast<void>(detachThread(thread.tid, thread.signal));
    }
    held_.clear();
}

bool GameTracer::mapAt(uint64_t syscallAt, uint64_t address, uint64_t size, int prot) {
    if (holdingHere()) {
        return false;
    }
    const std::lock_guard lock(mutex_);
    std::vector<int> threads = threadIds(pid_);
    // The main thread first: it lives as long as the game.
    std::erase(threads, pid_);
    threads.insert(threads.begin(), pid_);
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE;
    for (int tid : threads) {
        for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
            const ThreadSyscall call = callInThread(tid, syscallAt, SYS_mmap,
                                                    {address, size, static_cast<uint64_t>(prot),
                                                     static_cast<uint64_t>(flags), static_cast<uint64_t>(-1), 0});
            if (call.outcome == ThreadSyscall::Outcome::Busy) {
                continue;
            }
            if (call.outcome == ThreadSyscall::Outcome::Blocked) {
                return false;
            }
            if (call.outcome != ThreadSyscall::Outcome::Made) {
                break; // this thread cannot make it: the next one may
            }
            if (failed(call.value)) {
                return false; // something is mapped there: nothing was replaced
            }
            const auto at = static_cast<uint64_t>(call.value);
            if (at == address) {
                return true;
            }
            // A kernel before 4.17 takes the address as a hint: the mapping is ours, and goes.
            static_cast<void>(callInThread(tid, syscallAt, SYS_munmap, {at, size, 0, 0, 0, 0}));
            return false;
        }
    }
    return false;
}

ssize_t GameTracer::whileTraced(const std::function<ssize_t(int& error)>& write, int& error) {
    if (holdingHere()) {
        return write(error); // its threads are traced by this thread already
    }
    const std::lock_guard lock(mutex_);
    if (!seizeThread(pid_, error)) {
        return -1;
    }
    const ThreadStop stop = nextStop(pid_);
    if (stop.kind == ThreadStop::Kind::Gone) {
        error = ESRCH;
        return -1;
    }
    const ssize_t written = write(error);
    static_cast<void>(detachThread(pid_, stop.signal));
    return written;
}
