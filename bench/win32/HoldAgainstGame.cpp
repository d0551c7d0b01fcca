// hold_against_game.exe [cycles] [idle threads] [unprimed]   (default: 200 cycles, none)
// How long the game is held still for a write into its code, under Wine:
// god mode switched on and off `cycles` times while the demo game's second
// thread runs the hurt code in a tight loop (--hammer). Every hold is timed
// twice. From our side: from the start of hold() (the first walk over the
// threads, before anything stops) to the end of release() (the last thread
// resumed), an upper bound. From the game's: its stall meter (--stall-meter),
// a thread stopped among the first and let go among the last, says how long
// it stood still; it is read 10 ms after each release, so that it has run
// again. A hold that found a thread inside the site's bytes and let the game
// run again is counted and timed too. The times are set against a frame at 60
// frames a second (16.7 ms). The game gets `idle threads` more threads that
// only wait (--idle-threads), as a worker pool between jobs. As the runtime
// does at start, Wine is readied for holds first (primeThreadHolds), unless
// `unprimed` is given.
#include "BenchTiming.h"
#include "GodModeInjection.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "model/TrainerExtension.h"
#include "process/CaveInjection.h"
#include "process/ExtensionApply.h"
#include "process/PlaceResolver.h"
#include "process/TargetSession.h"
#include "process/TrainerTarget.h"
#include "process/win32/ThreadHoldPriming.h"
#include "process/win32/Win32TargetProcess.h"

#include "demogame/DemoGameLayout.h"
#include "fakes/ArchiveBuilder.h"
#include "fakes/LoadedRecords.h"
#include "process/win32/DemoGameProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using bench::seconds;

// The game's threads as the trainer holds them, with every hold timed.
class TimedThreads final : public TargetThreads {
public:
    TimedThreads(TargetThreads& threads, HANDLE game) : threads_(threads), game_(game) {}

    bool hold(std::vector<uint64_t>& instructionPointers) override {
        const uint32_t zero = 0;
        SIZE_T moved = 0;
        (void)WriteProcessMemory(game_, bench::at(demogame::kLongestStall), &zero, sizeof zero, &moved);
        start_ = seconds();
        const bool held = threads_.hold(instructionPointers);
        threadCount = std::max(threadCount, instructionPointers.size());
        if (!held) {
            holdsRefused++;
        }
        return held;
    }
    void release() override {
        threads_.release();
        heldMs.push_back((seconds() - start_) * 1e3);
        Sleep(10);
        uint32_t stallUs = 0;
        SIZE_T moved = 0;
        (void)ReadProcessMemory(game_, bench::at(demogame::kLongestStall), &stallUs, sizeof stallUs, &moved);
        stoodMs.push_back(stallUs / 1e3);
    }

    std::vector<double> heldMs;  // our side
    std::vector<double> stoodMs; // the game's
    size_t threadCount = 0;
    int holdsRefused = 0;

private:
    TargetThreads& threads_;
    HANDLE game_;
    double start_ = 0;
};

double percentile(std::vector<double> values, double share) {
    std::ranges::sort(values);
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

} // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 200;
    const int idleThreads = argc > 2 ? std::atoi(argv[2]) : 0;
    const bool primed = !(argc > 3 && std::string(argv[3]) == "unprimed");
    if (primed) {
        const double start = seconds();
        const bool written = primeThreadHolds();
        std::printf("Wine readied for holds (%s) in %.2f ms\n", written ? "registers written" : "nothing to do",
                    (seconds() - start) * 1e3);
    }
    DemoGameProcess game;
    std::string error;
    if (!game.start(error, L"--frozen --stall-meter --hammer --idle-threads " + std::to_wstring(idleThreads))) {
        std::fprintf(stderr, "cannot start the demo game: %s\n", error.c_str());
        return 1;
    }

    ArchiveBuilder builder;
    builder.records.push_back(makeRecord(EntryKind::Inert, GroupRole::Solo, 0, "God mode"));
    const auto codePage = codePageFor(1251);
    Trainer trainer;
    if (!loadRecords(trainer, *codePage, std::move(builder.records))) {
        std::fprintf(stderr, "the archive does not load\n");
        return 1;
    }
    TrainerExtension extension;
    extension.entries[1].injection = bench::godMode();
    if (const auto problem = applyTrainerExtension(trainer, extension)) {
        std::fprintf(stderr, "the extension does not apply: %s\n", problem->c_str());
        return 1;
    }
    trainer.isNtFamily = 1;
    const auto target = std::make_shared<Win32TargetProcess>(game.open(), game.id());
    const ProcessHandle meter = game.open();
    const auto timed = std::make_shared<TimedThreads>(*target, meter.get());
    const auto session =
        attachTarget(trainer, target, target, {game.id(), "demogame.exe", "demogame.exe"}, timed);
    if (!refreshPlaces(trainer, {}, RefreshWait::Wait)) {
        std::fprintf(stderr, "the hurt code's pattern is not found\n");
        return 1;
    }

    const ExtendedEntry& entry = *trainer.extendedOf(1);
    int writes = 0;
    for (int i = 0; i < cycles; ++i) {
        if (const std::string problem = prepareCave(*session, true, 1, entry); !problem.empty()) {
            std::fprintf(stderr, "On failed: %s\n", problem.c_str());
            return 1;
        }
        std::lock_guard lock(trainer.mutex);
        const InjectionOutcome in = injectCave(*session, true, 1, entry);
        if (!in.in) {
            std::fprintf(stderr, "On failed: %s\n", in.problem.c_str());
            return 1;
        }
        if (const MemoryResult out = removeCave(*session, true, 1, entry); !succeeded(out)) {
            std::fprintf(stderr, "Off failed: %s\n", codeWriteProblem(out).c_str());
            return 1;
        }
        writes += 2;
    }
    const std::vector<double>& held = timed->heldMs;
    if (held.empty() || game.dwordAt(demogame::kHammerCalls) == 0) {
        std::fprintf(stderr, "nothing was held, or the second thread never ran\n");
        return 1;
    }
    std::printf("%d writes into the hurt code, %zu holds (%zu let go for a thread inside the bytes), %zu threads, "
                "%d holds refused\n",
                writes, held.size(), held.size() - static_cast<size_t>(writes), timed->threadCount,
                timed->holdsRefused);
    std::printf("| Held | Median | 95th percentile | Longest | Longest / frame (16.7 ms) |\n|---|---|---|---|---|\n");
    const auto row = [](const char* what, const std::vector<double>& times) {
        const double longest = *std::ranges::max_element(times);
        std::printf("| %s | %.2f ms | %.2f ms | %.2f ms | %.0f %% |\n", what, bench::median(times),
                    percentile(times, 0.95), longest, longest / (1000.0 / 60.0) * 100.0);
    };
    // The first hold of a process can cost more (see primeThreadHolds): shown apart.
    const auto first = [](const char* what, double time) {
        std::printf("| %s | %.2f ms | | | %.0f %% |\n", what, time, time / (1000.0 / 60.0) * 100.0);
    };
    first("the first hold, our side", held.front());
    first("the first hold, the game's side", timed->stoodMs.front());
    row("every later hold, our side", std::vector<double>(held.begin() + 1, held.end()));
    row("every later hold, the game's side", std::vector<double>(timed->stoodMs.begin() + 1, timed->stoodMs.end()));
    return 0;
}
