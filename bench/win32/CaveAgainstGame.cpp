// cave_against_game.exe [cycles] [rounds]   (defaults: 20 cycles, 9 rounds)
// What switching a code cave in and out costs against the live demo game
// under Wine: the injection's On (its site checked, the cave's code read and
// compared, the site's bytes saved and patched, the processor told) and Off
// (the site put back), beside a bare sequence of the Win32 calls that placing
// a cave needs at the least: VirtualAllocEx, WriteProcessMemory of the cave,
// the site's protection lifted, its patch written and the protection put back,
// FlushInstructionCache (and VirtualFreeEx, so that the bare loop does not
// fill the game). The first On of a process, which also looks for free memory
// near the site and allocates the cave, is timed once per round on a fresh
// injection of the same code. Times are medians over the rounds.
#include "BenchTiming.h"
#include "GodModeInjection.h"
#include "process/ExtensionApply.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "model/TrainerExtension.h"
#include "process/CaveInjection.h"
#include "process/PlaceResolver.h"
#include "process/TrainerTarget.h"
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

using bench::at;
using bench::godMode;
using bench::median;
using bench::seconds;

using namespace demogame;

} // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 20;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    DemoGameProcess game;
    std::string error;
    if (!game.start(error)) {
        std::fprintf(stderr, "cannot start the demo game: %s\n", error.c_str());
        return 1;
    }
    const ProcessHandle bareHandle = game.open();
    const HANDLE bare = bareHandle.get();
    const uint64_t site = (game.dwordAt(kHurtCodeAddress) | uint64_t{game.dwordAt(kHurtCodeAddress + 4)} << 32) +
                          kHurtSiteOffset;

    // One injection per round, so that each round's first On allocates.
    ArchiveBuilder builder;
    for (int i = 0; i <= rounds; ++i) {
        builder.records.push_back(makeRecord(EntryKind::Inert, GroupRole::Solo, 0, "God mode"));
    }
    const auto codePage = codePageFor(1251);
    Trainer trainer;
    if (!loadRecords(trainer, *codePage, std::move(builder.records))) {
        std::fprintf(stderr, "the archive does not load\n");
        return 1;
    }
    TrainerExtension extension;
    for (int i = 0; i <= rounds; ++i) {
        Injection injection = godMode();
        injection.slots[0].name = "hero" + std::to_string(i);
        injection.relocations[0].name = injection.slots[0].name;
        extension.entries[static_cast<uint32_t>(i + 1)].injection = std::move(injection);
    }
    if (const auto problem = applyTrainerExtension(trainer, extension)) {
        std::fprintf(stderr, "the extension does not apply: %s\n", problem->c_str());
        return 1;
    }
    trainer.isNtFamily = 1;
    const auto target = std::make_shared<Win32TargetProcess>(game.open(), game.id());
    const auto session = attachTarget(trainer, target, target, {game.id(), "demogame.exe", "demogame.exe"}, target);
    if (!refreshPlaces(trainer, {}, RefreshWait::Wait)) {
        std::fprintf(stderr, "the hurt code's pattern is not found\n");
        return 1;
    }

    const auto on = [&](uint32_t key) {
        const ExtendedEntry& entry = *trainer.extendedOf(key);
        if (const std::string problem = prepareCave(*session, true, key, entry); !problem.empty()) {
            std::fprintf(stderr, "On failed: %s\n", problem.c_str());
            std::exit(1);
        }
        std::lock_guard lock(trainer.mutex);
        const InjectionOutcome outcome = injectCave(*session, true, key, entry);
        if (!outcome.in) {
            std::fprintf(stderr, "On failed: %s\n", outcome.problem.c_str());
            std::exit(1);
        }
    };
    const auto off = [&](uint32_t key) {
        std::lock_guard lock(trainer.mutex);
        if (const MemoryResult result = removeCave(*session, true, key, *trainer.extendedOf(key)); !succeeded(result)) {
            std::fprintf(stderr, "Off failed: %s\n", codeWriteProblem(result).c_str());
            std::exit(1);
        }
    };

    std::vector<uint8_t> cave(32, 0x90);
    std::vector<double> firstOn, onTimes, offTimes, bareOn, bareOff;
    for (int round = 0; round < rounds; ++round) {
        const auto key = static_cast<uint32_t>(round + 1);
        double start = seconds();
        on(key);
        firstOn.push_back((seconds() - start) * 1e6);
        off(key);

        start = seconds();
        for (int i = 0; i < cycles; ++i) {
            on(key);
            const double middle = seconds();
            off(key);
            offTimes.push_back((seconds() - middle) * 1e6);
            if (i == 0) {
                onTimes.push_back((middle - start) * 1e6);
            }
            start = seconds();
        }

        start = seconds();
        for (int i = 0; i < cycles; ++i) {
            void* const placed = VirtualAllocEx(bare, nullptr, 0x1000, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
            SIZE_T moved = 0;
            WriteProcessMemory(bare, placed, cave.data(), cave.size(), &moved);
            DWORD previous = 0;
            DWORD scratch = 0;
            const BOOL changed = VirtualProtectEx(bare, at(site), 1, PAGE_EXECUTE_READWRITE, &previous);
            WriteProcessMemory(bare, at(site), kHurtSite, sizeof kHurtSite, &moved); // the game's own bytes: harmless
            if (changed) {
                VirtualProtectEx(bare, at(site), 1, previous, &scratch);
            }
            FlushInstructionCache(bare, at(site), sizeof kHurtSite);
            const double middle = seconds();
            bareOn.push_back((middle - start) * 1e6);
            VirtualFreeEx(bare, placed, 0, MEM_RELEASE);
            start = seconds();
            const BOOL again = VirtualProtectEx(bare, at(site), 1, PAGE_EXECUTE_READWRITE, &previous);
            WriteProcessMemory(bare, at(site), kHurtSite, sizeof kHurtSite, &moved);
            if (again) {
                VirtualProtectEx(bare, at(site), 1, previous, &scratch);
            }
            FlushInstructionCache(bare, at(site), sizeof kHurtSite);
            bareOff.push_back((seconds() - start) * 1e6);
            start = seconds();
        }
    }
    std::printf("| Step | Injection | Bare calls | Injection / bare |\n|---|---|---|---|\n");
    std::printf("| On, first in the process (looks for memory near the site, allocates) | %.0f µs | %.0f µs | %.2f |\n",
                median(firstOn), median(bareOn), median(firstOn) / median(bareOn));
    std::printf("| On again (the cave reused) | %.0f µs | %.0f µs | %.2f |\n", median(onTimes), median(bareOn),
                median(onTimes) / median(bareOn));
    std::printf("| Off | %.0f µs | %.0f µs | %.2f |\n", median(offTimes), median(bareOff),
                median(offTimes) / median(bareOff));
    return 0;
}
