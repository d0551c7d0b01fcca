// hold_probe.exe [holds] [mode] [idle threads]   (default: 20 holds, mode "c", none)
// Where the time of a hold goes under Wine, call by call, and whether the
// game really stands still for it. The demo game runs with its second thread
// in the hurt code's tight loop (--frozen --hammer, and --idle-threads N);
// each hold stops every thread of the game by hand (SuspendThread, then the
// context), reads the second thread's loop count while held, lets go
// (ResumeThread) and times how soon the next call into Wine's server returns
// and how soon the count moves again.
// Mode letters: c CONTEXT_CONTROL, f CONTEXT_FULL, n no context fetch;
// 1 or 2 only the first or the second thread found; d a 5 ms sleep before
// each context, t each context fetched twice, r the threads in the reverse
// order, s a 20 ms sleep between the holds; p primeThreadHolds() first; m a
// meter thread that times the longest wait for Wine's server (its own reads
// of the game, one after another) over the priming and over each hold;
// q totals only, not each thread; a every thread suspended before the first
// context is asked for; P the process suspended and resumed whole
// (NtSuspendProcess, NtResumeProcess) in place of each thread.
#include "BenchTiming.h"

#include "demogame/DemoGameLayout.h"
#include "process/win32/DemoGameProcess.h"
#include "process/win32/ThreadHoldPriming.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::seconds;
using NextThreadFn = LONG(NTAPI*)(HANDLE, HANDLE, ACCESS_MASK, ULONG, ULONG, HANDLE*);

struct Thread {
    HANDLE handle = nullptr;
    DWORD id = 0;
};

std::vector<Thread> walk(HANDLE process) {
    static const auto next = reinterpret_cast<NextThreadFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtGetNextThread")));
    std::vector<Thread> threads;
    HANDLE previous = nullptr;
    for (;;) {
        HANDLE found = nullptr;
        if (next(process, previous, THREAD_ALL_ACCESS, 0, 0, &found) < 0) {
            break;
        }
        threads.push_back({found, GetThreadId(found)});
        previous = found;
    }
    return threads;
}

double ms(double from) { return (seconds() - from) * 1e3; }

// Reads the game in a loop and keeps the longest time one read took since
// the last reset: how long Wine's server kept every caller waiting.
class ServerMeter {
public:
    explicit ServerMeter(const DemoGameProcess& game) : game_(game) {
        thread_ = std::thread([this] {
            while (!stop_) {
                const double start = seconds();
                (void)game_.dwordAt(demogame::kHammerCalls);
                const double took = ms(start);
                std::lock_guard lock(mutex_);
                longest_ = std::max(longest_, took);
            }
        });
    }
    ~ServerMeter() {
        stop_ = true;
        thread_.join();
    }
    void reset() {
        std::lock_guard lock(mutex_);
        longest_ = 0;
    }
    double longest() {
        std::lock_guard lock(mutex_);
        return longest_;
    }

private:
    const DemoGameProcess& game_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_; // guards longest_; held for no call
    double longest_ = 0;
    std::thread thread_;
};

} // namespace

int main(int argc, char** argv) {
    const int holds = argc > 1 ? std::atoi(argv[1]) : 20;
    const std::string mode = argc > 2 ? argv[2] : "c";
    const auto flag = [&](char c) { return mode.find(c) != std::string::npos; };

    DemoGameProcess game;
    std::string error;
    const std::wstring idle = argc > 3 ? L" --idle-threads " + std::to_wstring(std::atoi(argv[3])) : L"";
    if (!game.start(error, L"--frozen --hammer" + idle)) {
        std::fprintf(stderr, "cannot start the demo game: %s\n", error.c_str());
        return 1;
    }
    const ProcessHandle process = game.open();
    double t = seconds();
    std::vector<Thread> threads = walk(process.get());
    std::printf("walk: %zu threads, %.3f ms\n", threads.size(), ms(t));
    if (flag('1') || flag('2')) {
        threads = {threads[flag('1') ? 0 : 1]};
    }
    if (flag('r')) {
        threads = std::vector<Thread>(threads.rbegin(), threads.rend());
    }
    // The loop's pace, to turn counts into time.
    const uint32_t c0 = game.dwordAt(demogame::kHammerCalls);
    t = seconds();
    Sleep(50);
    const uint32_t c1 = game.dwordAt(demogame::kHammerCalls);
    const double perMs = (c1 - c0) / ms(t);
    std::printf("second thread: %.0f loops per ms\n", perMs);

    std::unique_ptr<ServerMeter> meter;
    if (flag('m')) {
        meter = std::make_unique<ServerMeter>(game);
        Sleep(20);
    }
    if (flag('p')) {
        if (meter) {
            meter->reset();
        }
        t = seconds();
        const bool primed = primeThreadHolds();
        std::printf("primeThreadHolds: %s, %.3f ms", primed ? "written" : "nothing done", ms(t));
        if (meter) {
            Sleep(5);
            std::printf(", the server's longest answer meanwhile %.3f ms", meter->longest());
        }
        std::printf("\n");
    }

    for (int h = 0; h < holds; ++h) {
        if (flag('s')) {
            Sleep(20);
        }
        if (meter) {
            meter->reset();
        }
        std::string line = "hold " + std::to_string(h) + ":";
        double suspendTotal = 0;
        double contextTotal = 0;
        double resumeLongest = 0;
        const double start = seconds();
        std::vector<DWORD> counts(threads.size());
        const auto suspend = [&](size_t i) {
            t = seconds();
            counts[i] = SuspendThread(threads[i].handle);
            const double took = ms(t);
            suspendTotal += took;
            return took;
        };
        using ProcessFn = LONG(NTAPI*)(HANDLE);
        static const auto suspendProcess = reinterpret_cast<ProcessFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtSuspendProcess")));
        static const auto resumeProcess = reinterpret_cast<ProcessFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtResumeProcess")));
        if (flag('P')) {
            t = seconds();
            (void)suspendProcess(process.get());
            suspendTotal += ms(t);
        } else if (flag('a')) {
            for (size_t i = 0; i < threads.size(); ++i) {
                (void)suspend(i);
            }
        }
        for (size_t i = 0; i < threads.size(); ++i) {
            const Thread& th = threads[i];
            const double suspendMs = flag('a') || flag('P') ? 0 : suspend(i);
            double contextMs = 0;
            uint64_t rip = 0;
            if (!flag('n')) {
                alignas(16) CONTEXT context{};
                context.ContextFlags = flag('f') ? CONTEXT_FULL : CONTEXT_CONTROL;
                if (flag('d')) {
                    Sleep(5);
                }
                if (flag('t')) {
                    (void)GetThreadContext(th.handle, &context);
                }
                t = seconds();
                if (!GetThreadContext(th.handle, &context)) {
                    std::printf("GetThreadContext failed: %lu\n", GetLastError());
                }
                contextMs = ms(t);
                contextTotal += contextMs;
                rip = context.Rip;
            }
            if (!flag('q')) {
                char part[160];
                std::snprintf(part, sizeof part, " [tid %lu was %lu at %llx: suspend %.3f context %.3f]", th.id,
                              counts[i], static_cast<unsigned long long>(rip), suspendMs, contextMs);
                line += part;
            }
        }
        const uint32_t heldA = game.dwordAt(demogame::kHammerCalls);
        Sleep(2);
        const uint32_t heldB = game.dwordAt(demogame::kHammerCalls);
        const double heldAt = ms(start);
        const double resumeStart = seconds();
        if (flag('P')) {
            t = seconds();
            (void)resumeProcess(process.get());
            resumeLongest = ms(t);
        }
        for (const Thread& th : flag('P') ? std::vector<Thread>{} : threads) {
            t = seconds();
            (void)ResumeThread(th.handle);
            const double took = ms(t);
            resumeLongest = std::max(resumeLongest, took);
            if (!flag('q')) {
                char part[64];
                std::snprintf(part, sizeof part, " [resume %lu %.3f]", th.id, took);
                line += part;
            }
        }
        const double resumedMs = ms(resumeStart);
        const uint32_t after = game.dwordAt(demogame::kHammerCalls);
        const double afterMs = ms(resumeStart);
        double movedMs = -1;
        for (int i = 0; i < 2000; ++i) {
            if (game.dwordAt(demogame::kHammerCalls) != heldB) {
                movedMs = ms(resumeStart);
                break;
            }
        }
        char tail[400];
        std::snprintf(tail, sizeof tail,
                      " | suspends %.3f ms, contexts %.3f ms, held by %.3f ms (2 ms of it asleep), count moved while "
                      "held %u, resumes %.3f ms (longest %.3f), loops run when the next read returned %u (%.3f ms "
                      "of loop) at %.3f ms, first seen moving %.3f ms",
                      suspendTotal, contextTotal, heldAt, heldB - heldA, resumedMs, resumeLongest, after - heldB,
                      (after - heldB) / perMs, afterMs, movedMs);
        line += tail;
        if (meter) {
            Sleep(5);
            char part[96];
            std::snprintf(part, sizeof part, ", the server's longest answer %.3f ms", meter->longest());
            line += part;
        }
        std::puts(line.c_str());
    }
    for (const Thread& th : threads) {
        CloseHandle(th.handle);
    }
    return 0;
}
