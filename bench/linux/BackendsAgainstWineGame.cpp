// The Linux backends' costs against the demo game under wine64, from outside
// Wine: holding and letting go of its threads (how long the game stands
// still), a region query and the module list (each reads /proc/PID/maps), a
// plain write beside one through the protection of its code, a cave mapped by
// one of its threads, and one walk of /proc. Run through scripts/with-wine.sh.
#include "demogame/DemoGameLayout.h"
#include "model/Trainer.h"
#include "process/linux/LinuxProcessSearch.h"
#include "process/linux/LinuxTargetProcess.h"
#include "process/linux/ProcFile.h"
#include "process/linux/WineGame.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

namespace dg = demogame;

// One demo game for the whole run, found once.
struct Game {
    Game() : copy("dgb" + std::to_string(::getpid()) + ".exe", {}) {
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
    static Game one;
    return one;
}

bool ready(benchmark::State& state) {
    if (!game().target) {
        state.SkipWithError("the demo game was not found (build the win64 preset; run through scripts/with-wine.sh)");
        return false;
    }
    return true;
}

void BM_HoldAndRelease(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    std::vector<uint64_t> pointers;
    for (auto _ : state) {
        if (!game().target->hold(pointers)) {
            state.SkipWithError("the game's threads could not be held");
            return;
        }
        game().target->release();
    }
    state.counters["threads"] = static_cast<double>(pointers.size());
}
BENCHMARK(BM_HoldAndRelease)->Unit(benchmark::kMicrosecond);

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
