// hotkey_idle_cost.exe [seconds] [--game]
// The CPU time the hotkey thread costs while nobody presses a key, with 100
// rows bound. Measures the whole process (GetProcessTimes) and the hotkey
// thread alone (GetThreadTimes) over a fixed wall time, first with the
// keyboard open and no hotkey thread, then with the thread running.
// --game starts demogame.exe (next to this program) and points every row at
// its memory, so that each sensing pass reads 100 addresses of a live process.
#include "common/win32/Win32TickClock.h"
#include "engine/HotkeyPoller.h"
#include "engine/HotkeyThread.h"
#include "input/win32/DirectInputKeyboard.h"
#include "model/ArchiveReader.h"
#include "model/ByteSource.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "process/win32/Win32ProcessMemory.h"

#include "demogame/DemoGameLayout.h"
#include "fakes/ArchiveBuilder.h"
#include "fakes/FakeWindows.h"
#include "process/win32/DemoGameProcess.h"
#include "process/TrainerTarget.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 100;

double milliseconds(const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
}

double processCpuMs() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return milliseconds(kernel) + milliseconds(user);
}

double threadCpuMs(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    if (thread == nullptr || !GetThreadTimes(thread, &created, &exited, &kernel, &user)) {
        return 0;
    }
    return milliseconds(kernel) + milliseconds(user);
}

// The real clock, counting the hotkey thread's turns and keeping a handle to
// that thread (taken on its first sleep) for GetThreadTimes.
class CountingClock final : public TickClock {
public:
    ~CountingClock() override {
        if (thread_ != nullptr) {
            CloseHandle(thread_);
        }
    }
    uint32_t now() override { return real_.now(); }
    bool sleep(std::chrono::milliseconds duration, std::stop_token stop) override {
        if (turns.fetch_add(1) == 0) {
            HANDLE own = nullptr;
            DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &own, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
            thread_.store(own);
        }
        return real_.sleep(duration, stop);
    }
    [[nodiscard]] HANDLE thread() const { return thread_.load(); }
    std::atomic<int> turns{0};

private:
    Win32TickClock real_;
    std::atomic<HANDLE> thread_{nullptr};
};

} // namespace

int main(int argc, char** argv) {
    int seconds = 10;
    bool withGame = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--game") == 0) {
            withGame = true;
        } else {
            seconds = std::atoi(argv[i]);
        }
    }

    DemoGameProcess game;
    if (withGame) {
        std::string error;
        if (!game.start(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }

    const auto codePage = codePageFor(1251);
    FakeRowList list;
    FakeMessageBoxes boxes;
    FakeValueBox valueBox;
    Trainer trainer;
    trainer.list = &list;
    trainer.ownerWindow = &boxes;
    trainer.valueBox = &valueBox;
    trainer.codePage = codePage.get();
    ArchiveBuilder archive;
    for (int i = 0; i < kRows; ++i) {
        ConfirmedAdress row = makeRecord(EntryKind::Toggle, GroupRole::Solo, 0, "Row " + std::to_string(i));
        row.address = demogame::kScratch + 4 * static_cast<uint32_t>(i);
        row.valueType = static_cast<uint8_t>(ValueType::Dword);
        archive.records.push_back(row);
    }
    const auto bytes = archive.build();
    MemorySource source(bytes);
    ArchiveReader reader(source, *codePage);
    if (!trainer.loadArchive(reader)) {
        std::fprintf(stderr, "the archive was rejected\n");
        return 1;
    }
    // Every row bound to LCTRL plus a key of its own, seven keys for the last ones; none is pressed.
    for (int i = 0; i < kRows; ++i) {
        HotkeyBinding& binding = trainer.rowHotkeys[static_cast<size_t>(i)];
        binding.count = i < kRows - 10 ? 2 : 7;
        binding.keys[0] = 0x1D;
        for (int k = 1; k < binding.count; ++k) {
            binding.keys[k] = static_cast<uint8_t>(0x10 + (i + k) % 0x40);
        }
    }
    if (withGame) {
        attachTarget(trainer, std::make_shared<Win32ProcessMemory>(game.open()), nullptr, {game.id(), "demogame.exe", "demogame.exe"});
    }

    HWND window = CreateWindowExW(0, L"STATIC", L"hotkey idle cost", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    DirectInputKeyboard directInput;
    CountingClock clock;
    HotkeyPoller poller(directInput, boxes, "hotkey_idle_cost", trainer, clock);
    if (!poller.open(reinterpret_cast<NativeWindow>(window), false, false)) {
        std::fprintf(stderr, "the keyboard did not open: 0x%08X\n", static_cast<unsigned>(poller.lastResult()));
        return 1;
    }

    const DWORD wallMs = static_cast<DWORD>(seconds) * 1000;
    const double idleStart = processCpuMs();
    Sleep(wallMs);
    const double idleCpu = processCpuMs() - idleStart;

    double threadCpu = 0;
    double busyCpu = 0;
    int turns = 0;
    {
        const double busyStart = processCpuMs();
        HotkeyThread hotkeys(trainer, poller, clock);
        Sleep(wallMs);
        busyCpu = processCpuMs() - busyStart;
        threadCpu = threadCpuMs(clock.thread());
        turns = clock.turns.load();
    }
    poller.close();
    if (window != nullptr) {
        DestroyWindow(window);
    }

    std::printf("rows %d, target %s, wall %d s\n", kRows, withGame ? "demogame.exe" : "none", seconds);
    std::printf("process without hotkey thread: %.1f ms CPU (%.3f%% of one core)\n", idleCpu,
                100.0 * idleCpu / wallMs);
    std::printf("process with hotkey thread:    %.1f ms CPU (%.3f%% of one core)\n", busyCpu,
                100.0 * busyCpu / wallMs);
    std::printf("hotkey thread alone:           %.1f ms CPU (%.3f%% of one core), %d turns, %.3f ms per turn\n",
                threadCpu, 100.0 * threadCpu / wallMs, turns, turns > 0 ? threadCpu / turns : 0.0);
    return 0;
}
