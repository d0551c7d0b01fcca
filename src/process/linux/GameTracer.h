#pragma once

#include "process/TargetThreads.h"

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Everything the backends do to a game with ptrace: holding its threads
// still (TargetThreads), a system call made in one of its threads (the
// mmap of a cave), and a write made while the game is traced.
//
// A thread is traced by the one thread of ours that seized it, so each of
// these runs whole on the calling thread, and hold() and release() must be
// called on the same thread. `mutex_` lets one of our threads at a time do
// ptrace work on the game; it is held from hold() to release(), during which
// the holder only writes the game's memory: it never waits for another of
// our threads while it holds it. Everything it traces it lets go: afterwards
// the game's TracerPid is 0 again.
class GameTracer final : public TargetThreads {
public:
    explicit GameTracer(int pid) : pid_(pid) {}
    ~GameTracer() override;
    GameTracer(const GameTracer&) = delete;
    GameTracer& operator=(const GameTracer&) = delete;

    // Stops every thread of the game (threads it starts meanwhile too) and
    // gives each one's instruction pointer. False when one cannot be traced
    // or stopped: then none is left held. A thread about to take a signal
    // gets it when let go.
    [[nodiscard]] bool hold(std::vector<uint64_t>& instructionPointers) override;
    void release() override;

    // An anonymous private mapping of `size` bytes of `prot` exactly at
    // `address`, made by the game with mmap(MAP_FIXED_NOREPLACE) run at the
    // `syscall` instruction at `syscallAt` in one of its threads. False when
    // it is not there afterwards (something was mapped there, or no thread
    // could make the call); a mapping the kernel put elsewhere is unmapped.
    // Refused while the calling thread holds the game's threads.
    [[nodiscard]] bool mapAt(uint64_t syscallAt, uint64_t address, uint64_t size, int prot);

    // Runs `write` while the calling thread traces the game's main thread,
    // as a kernel that allows forced writes only to a tracer requires; -1
    // (errno in `error`) when the game cannot be traced.
    [[nodiscard]] ssize_t whileTraced(const std::function<ssize_t(int& error)>& write, int& error);

private:
    struct HeldThread {
        int tid = 0;
        int signal = 0; // handed back when let go
    };
    [[nodiscard]] bool holdingHere() const { return holder_.load() == std::this_thread::get_id(); }
    // Lets every held thread go, each with its signal.
    void letGoOfHeld();

    int pid_;
    // One of our threads at a time does ptrace work on the game (see above);
    // hold() leaves it locked and release() unlocks it, on the same thread.
    std::mutex mutex_;
    std::vector<HeldThread> held_;         // under mutex_
    std::atomic<std::thread::id> holder_{}; // the thread between hold() and release(); none otherwise
};
