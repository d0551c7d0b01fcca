// Whole-program figures of the trainer under Wine, for scripts/bench-whole-program.sh:
//   trainer_whole_program startup RUNS   time from CreateProcess to the information box, RUNS times
//   trainer_whole_program game SECONDS   the demo game alone for SECONDS (the base for the CPU share)
//   trainer_whole_program hold SECONDS   100 active entries enforced against the demo game for SECONDS
//   trainer_whole_program floor SECONDS  the bare calls of the same passes, each write and read with a
//                                        protection change and its restore, against the demo game
// The last three print READY when the measured time starts and DONE when it ends.
#include "demogame/DemoGameLayout.h"
#include "e2e/ChildProcess.h"
#include "e2e/E2ePaths.h"
#include "e2e/Polling.h"
#include "e2e/RemoteListView.h"
#include "e2e/RemoteWindows.h"
#include "e2e/TrainerPackages.h"

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace e2e;

namespace {

constexpr int kEntries = 100;

std::string benchTrainer() {
    std::string json = R"({"info": {"trainerTitle": "Замер", "targetProgram": "benchgame.exe"}, "entries": [)";
    for (int i = 0; i < kEntries; ++i) {
        json += (i == 0 ? "" : ",");
        json += R"({"name": "Значение )" + std::to_string(i) + R"(", "address": )" +
                std::to_string(demogame::kScratch + 4u * static_cast<uint32_t>(i)) +
                R"(, "valueType": "Dword", "value": ")" + std::to_string(1000 + i) +
                R"(", "kind": "Toggle", "active": true})";
    }
    return json + "]}";
}

int fail(const std::string& what) {
    std::fprintf(stderr, "trainer_whole_program: %s\n", what.c_str());
    return 1;
}

struct Setup {
    std::filesystem::path folder = newTempFolder();
    std::wstring trainer = (folder / L"bench-trainer.exe").wstring();
    std::wstring game = (folder / L"benchgame.exe").wstring();
    std::wstring bare = (folder / L"bench-bare.exe").wstring();
};

bool prepare(const Setup& setup, std::string& error) {
    const std::vector<std::byte> archive = archiveFor(benchTrainer(), error);
    if (archive.empty()) {
        return false;
    }
    std::error_code ec;
    std::filesystem::copy_file(demoGamePath(), setup.game, ec);
    const std::vector<std::byte> runtime = readFileBytes(runtimePath());
    return !ec && writeFileBytes(setup.trainer, packagedTrainer(runtime, archive)) &&
           writeFileBytes(setup.bare, runtime);
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void printTimes(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("%s: min %.0f median %.0f max %.0f ms\n", what, times.front(), times[times.size() / 2], times.back());
}

// Per run: start to the first box of `exe`; for the trainer also its OK to the main window.
int startup(const Setup& setup, int runs) {
    std::vector<double> toInfoBox, okToMainWindow, toBareBox;
    for (int i = 0; i < runs; ++i) {
        std::string error;
        auto start = std::chrono::steady_clock::now();
        ChildProcess trainer = ChildProcess::start(setup.trainer, L"", error);
        const auto box = trainer.started() ? pollFor(kPatience, [&] { return findBox(trainer.id()); }) : std::nullopt;
        if (!box) {
            return fail("no information box " + error);
        }
        toInfoBox.push_back(msSince(start));
        start = std::chrono::steady_clock::now();
        if (!pressOk(*box, kPatience) || waitForMainWindow(trainer.id(), kPatience) == nullptr) {
            return fail("no main window");
        }
        okToMainWindow.push_back(msSince(start));
        trainer.terminate();

        // The bare runtime shows its box before it reads anything: Wine's process start alone.
        start = std::chrono::steady_clock::now();
        ChildProcess bare = ChildProcess::start(setup.bare, L"", error);
        if (!bare.started() || !pollFor(kPatience, [&] { return findBox(bare.id()); })) {
            return fail("no box from the bare runtime " + error);
        }
        toBareBox.push_back(msSince(start));
    }
    printTimes("start to information box", toInfoBox);
    printTimes("information box OK to main window", okToMainWindow);
    printTimes("bare runtime: start to its box", toBareBox);
    return 0;
}

int gameOnly(const Setup& setup, int holdSeconds) {
    std::string error;
    ChildProcess game = ChildProcess::start(setup.game, L"", error);
    if (!game.started()) {
        return fail(error);
    }
    if (!pollFor(kPatience, [&] { return findTopWindow(game.id()) != nullptr; })) {
        return fail("the game shows no window");
    }
    std::printf("READY\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(holdSeconds) * 1000);
    std::printf("DONE\n");
    std::fflush(stdout);
    return 0;
}

// The floor that the trainer's passes are measured against: this program makes,
// on the trainer's schedule (a turn every 100 ms, the enforcement when more than
// 200 ms have passed since it last ran, the sensing when more than 700 ms have),
// the Win32 calls of the full sequence for each of the 100 entries: protection
// change, transfer, restore. Nothing else: no list, no keyboard, no model.
int floorCalls(const Setup& setup, int holdSeconds) {
    std::string error;
    ChildProcess game = ChildProcess::start(setup.game, L"", error);
    if (!game.started()) {
        return fail(error);
    }
    if (!pollFor(kPatience, [&] { return findTopWindow(game.id()) != nullptr; })) {
        return fail("the game shows no window");
    }
    const auto sequence = [&](bool write) {
        for (int i = 0; i < kEntries; ++i) {
            void* at = reinterpret_cast<void*>(static_cast<uintptr_t>(demogame::kScratch + 4u * static_cast<uint32_t>(i)));
            uint32_t value = 1000u + static_cast<uint32_t>(i);
            DWORD previous = 0;
            DWORD scratch = 0;
            SIZE_T moved = 0;
            const BOOL changed = VirtualProtectEx(game.handle(), at, 1, PAGE_EXECUTE_READWRITE, &previous);
            if (write) {
                WriteProcessMemory(game.handle(), at, &value, sizeof value, &moved);
            } else {
                ReadProcessMemory(game.handle(), at, &value, sizeof value, &moved);
            }
            if (changed) {
                VirtualProtectEx(game.handle(), at, 1, previous, &scratch);
            }
        }
    };
    std::printf("READY\n");
    std::fflush(stdout);
    const DWORD start = GetTickCount();
    DWORD enforced = start;
    DWORD sensed = start;
    while (GetTickCount() - start < static_cast<DWORD>(holdSeconds) * 1000) {
        if (GetTickCount() - enforced > 200) {
            sequence(true);
            enforced = GetTickCount();
        }
        if (GetTickCount() - sensed > 700) {
            sequence(false);
            sensed = GetTickCount();
        }
        Sleep(100);
    }
    std::printf("DONE\n");
    std::fflush(stdout);
    return 0;
}

int hold(const Setup& setup, int holdSeconds) {
    std::string error;
    ChildProcess game = ChildProcess::start(setup.game, L"", error);
    ChildProcess trainer = ChildProcess::start(setup.trainer, L"", error);
    if (!game.started() || !trainer.started()) {
        return fail(error);
    }
    const auto box = pollFor(kPatience, [&] { return findBox(trainer.id()); });
    if (!box || !pressOk(*box, kPatience)) {
        return fail("no information box");
    }
    HWND main = waitForMainWindow(trainer.id(), kPatience);
    if (main == nullptr) {
        return fail("no main window");
    }
    RemoteListView list(GetDlgItem(main, 1002), trainer.id());
    const bool attached = pollFor(kPatience, [&] {
        const auto rows = list.rows();
        return windowText(main).find(" - OK; Sys = ") != std::string::npos && rows && rows->size() == kEntries &&
               std::all_of(rows->begin(), rows->end(), [](const ListRow& r) { return r.image == kGreenTick; });
    });
    const bool enforced = pollFor(kPatience, [&] {
        uint32_t last = 0;
        ReadProcessMemory(game.handle(),
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(demogame::kScratch + 4 * (kEntries - 1))),
                          &last, sizeof last, nullptr);
        return last == 1000 + kEntries - 1;
    });
    if (!attached || !enforced) {
        return fail("the trainer did not attach and enforce its entries");
    }

    std::printf("READY\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(holdSeconds) * 1000);
    // Wine reports no CPU times of other processes; the script reads them from /proc.
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(trainer.handle(), &memory, sizeof memory);
    std::printf("trainer working set as Windows reports it: %zu KiB\n", static_cast<size_t>(memory.WorkingSetSize / 1024));
    std::printf("DONE\n");
    std::fflush(stdout);
    PostMessageW(main, WM_CLOSE, 0, 0);
    const auto code = trainer.waitExit(kPatience);
    return code == std::optional<DWORD>(0) ? 0 : fail("the trainer did not end cleanly");
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        return fail("usage: trainer_whole_program startup RUNS | game SECONDS | hold SECONDS | floor SECONDS");
    }
    const std::wstring mode = argv[1];
    const int number = std::wcstol(argv[2], nullptr, 10);
    if (number <= 0) {
        return fail("RUNS and SECONDS are positive whole numbers");
    }
    // As the end-to-end tests do: without a window manager Wine would wait 2 s at each hidden window.
    useWineWindowsWithoutManager();
    Setup setup;
    std::string error;
    if (!prepare(setup, error)) {
        return fail("cannot pack the bench trainer: " + error);
    }
    int result = 1;
    if (mode == L"startup") {
        result = startup(setup, number);
    } else if (mode == L"game") {
        result = gameOnly(setup, number);
    } else if (mode == L"hold") {
        result = hold(setup, number);
    } else if (mode == L"floor") {
        result = floorCalls(setup, number);
    } else {
        result = fail("unknown mode");
    }
    std::error_code ec;
    std::filesystem::remove_all(setup.folder, ec);
    return result;
}
