// The Linux backends' costs against the demo game under wine64, from outside
// Wine: holding and letting go of its threads (how long the game stands
// still), a region query and the module list (each reads /proc/PID/maps), a
// plain write beside one through the protection of its code, a cave mapped by
// one of its threads, and one walk of /proc. Run through scripts/with-wine.sh.
// The hold is taken against games of several threads (its second thread in
// the hurt code's loop, a stall meter, and 0, 10 or 40 idle threads more),
// and each hold is also seen from the game's side: how long its stall meter
// stood still.
#include "demogame/DemoGameLayout.h"
#include "model/Trainer.h"
#include "process/linux/LinuxProcessSearch.h"
#include "process/linux/LinuxTargetProcess.h"
#include "process/linux/ProcFile.h"
#include "process/linux/WineGame.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace dg = demogame;

// One demo game for the whole run, found once.
struct Game {
    Game(const std::string& name, std::vector<std::string> arguments) : copy(name, std::move(arguments)) {
        copy.start();
        trainer.info.targetProgram = copy.name();
        LinuxProcessSearches searches(trainer, nullptr);
        const auto search = searches.start();
        for (int i = 0; i < 300 && !target; ++i) {
            search->walk();
            target = std::dynamic_pointer_cast<LinuxTargetProcess>(search->takeTarget());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // Its layout in place.
        for (int i = 0; target && i < 100; ++i) {
            uint32_t ready = 0;
            size_t moved = 0;
            if (target->read(dg::kReady, std::as_writable_bytes(std::span(&ready, 1)), moved) &&
                ready == dg::kReadyMagic) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~Game() { trainer.clearTarget(); }

    WineGame copy;
    Trainer trainer;
    std::shared_ptr<LinuxTargetProcess> target;
};

Game& game() {
    static Game one("dgb" + std::to_string(::getpid()) + ".exe", {});
    return one;
}

// A game that holds still (--frozen) but for its second thread in the hurt
// code's loop, with its stall meter and `idleThreads` threads that only wait.
Game& busyGame(int idleThreads) {
    static std::map<int, std::unique_ptr<Game>> games;
    auto& one = games[idleThreads];
    if (!one) {
        one = std::make_unique<Game>("dgh" + std::to_string(::getpid()) + "-" + std::to_string(idleThreads) + ".exe",
                                     std::vector<std::string>{"--frozen", "--stall-meter", "--hammer", "--idle-threads",
                                                              std::to_string(idleThreads)});
    }
    return *one;
}

bool found(benchmark::State& state, const Game& game) {
    if (!game.target) {
        state.SkipWithError("the demo game was not found (build the win64 preset; run through scripts/with-wine.sh)");
        return false;
    }
    return true;
}

bool ready(benchmark::State& state) { return found(state, game()); }

void BM_HoldAndRelease(benchmark::State& state) {
    Game& busy = busyGame(static_cast<int>(state.range(0)));
    if (!found(state, busy)) {
        return;
    }
    // The game's side of a hold: how long its stall meter stood still since it was set to 0.
    const auto stood = [&] {
        uint32_t us = 0;
        size_t moved = 0;
        static_cast<void>(busy.target->read(dg::kLongestStall, std::as_writable_bytes(std::span(&us, 1)), moved));
        return us;
    };
    const auto resetStood = [&] {
        const uint32_t zero = 0;
        size_t moved = 0;
        static_cast<void>(busy.target->write(dg::kLongestStall, std::as_bytes(std::span(&zero, 1)), moved));
    };
    std::vector<uint64_t> pointers;
    std::vector<double> stoodUs;
    resetStood();
    for (auto _ : state) {
        if (!busy.target->hold(pointers)) {
            state.SkipWithError("the game's threads could not be held");
            return;
        }
        busy.target->release();
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // the meter runs again and tells
        stoodUs.push_back(stood());
        resetStood();
        state.ResumeTiming();
    }
    std::ranges::sort(stoodUs);
    state.counters["threads"] = static_cast<double>(pointers.size());
    state.counters["game_stood_us"] = stoodUs.empty() ? 0 : stoodUs[stoodUs.size() / 2];
    state.counters["game_stood_us_longest"] = stoodUs.empty() ? 0 : stoodUs.back();
}
BENCHMARK(BM_HoldAndRelease)->Arg(0)->Arg(10)->Arg(40)->ArgName("idle_threads")->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_RegionQuery(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    const auto maps = readProcFile(procPath(game().target->pid(), "maps"));
    MemoryRegion region;
    for (auto _ : state) {
        benchmark::DoNotOptimize(game().target->query(dg::kHealth, region));
    }
    state.counters["maps_lines"] = static_cast<double>(std::count(maps->begin(), maps->end(), '\n'));
}
BENCHMARK(BM_RegionQuery)->Unit(benchmark::kMicrosecond);

void BM_ModuleList(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    size_t count = 0;
    for (auto _ : state) {
        const auto modules = game().target->modules();
        count = modules ? modules->size() : 0;
    }
    state.counters["modules"] = static_cast<double>(count);
}
BENCHMARK(BM_ModuleList)->Unit(benchmark::kMicrosecond);

void BM_PlainWrite(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    const uint32_t value = dg::kMoneyStart;
    size_t moved = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(game().target->write(dg::kMoney, std::as_bytes(std::span(&value, 1)), moved));
    }
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMicrosecond);

void BM_WriteThroughCodeProtection(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    // The tag of the drain code, written with the bytes it holds: the game runs on unchanged.
    const uint64_t tag = [] {
        uint64_t at = 0;
        size_t moved = 0;
        static_cast<void>(game().target->read(dg::kDrainCodeAddress, std::as_writable_bytes(std::span(&at, 1)), moved));
        return at;
    }();
    std::array<std::byte, 5> same{};
    size_t moved = 0;
    if (!game().target->read(tag, same, moved)) {
        state.SkipWithError("the drain code cannot be read");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(game().target->write(tag, same, moved));
    }
}
BENCHMARK(BM_WriteThroughCodeProtection)->Unit(benchmark::kMicrosecond);

void BM_CaveMappedByTheGame(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    // A fresh granule each time, in the free gap above the game's image.
    uint64_t at = 0x150000000;
    for (auto _ : state) {
        uint64_t allocated = 0;
        if (!game().target->allocate(at, 0x1000, 0x40, allocated)) {
            state.SkipWithError("no cave could be mapped");
            return;
        }
        at += 0x10000;
    }
}
BENCHMARK(BM_CaveMappedByTheGame)->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_WalkOfProc(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    Trainer other;
    other.info.targetProgram = "no-such-game.exe";
    LinuxProcessSearches searches(other, nullptr);
    const auto search = searches.start();
    for (auto _ : state) {
        search->walk();
    }
}
BENCHMARK(BM_WalkOfProc)->Unit(benchmark::kMillisecond);

} // namespace
