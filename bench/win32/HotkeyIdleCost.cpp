// hotkey_idle_cost.exe [seconds] [--game]
// The CPU time the hotkey thread costs while nobody presses a key, with 100
// rows bound. Measures the whole process (GetProcessTimes) and each thread
// alone (GetThreadTimes) over a fixed wall time, first with the keyboard open
// and no thread, then with the hotkey thread (which waits for key events and
// looks for game controllers) and the passes' thread running.
// --game starts demogame.exe (next to this program) and points every row at
// its memory, so that each sensing pass reads 100 addresses of a live process.
#include "common/win32/Win32TickClock.h"
#include "engine/HotkeyPoller.h"
#include "engine/HotkeyThread.h"
#include "engine/PassesThread.h"
#include "input/PadPoller.h"
#include "input/win32/DirectInputKeyboard.h"
#include "input/win32/XInputPads.h"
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
#include <mutex>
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

// The real clock, noting which threads ask it the time: the passes' thread
// sleeps on it, the hotkey thread only asks the time (twice a turn).
class CountingClock final : public TickClock {
public:
    ~CountingClock() override {
        for (HANDLE h : {hotkeys_, passes_}) {
            if (h != nullptr) {
                CloseHandle(h);
            }
        }
    }
    uint32_t now() override {
        note(false);
        return real_.now();
    }
    bool sleep(std::chrono::milliseconds duration, std::stop_token stop) override {
        note(true);
        return real_.sleep(duration, stop);
    }
    [[nodiscard]] HANDLE hotkeys() const { return hotkeys_; }
    [[nodiscard]] HANDLE passes() const { return passes_; }
    [[nodiscard]] int hotkeyTurns() const {
        std::lock_guard lock(mutex_);
        return hotkeyTimes_ / 2;
    }
    DWORD mainThread = GetCurrentThreadId();

private:
    void note(bool sleeping) {
        const DWORD id = GetCurrentThreadId();
        if (id == mainThread) {
            return;
        }
        std::lock_guard lock(mutex_);
        if (sleeping && id != passesId_) {
            passesId_ = id;
            passes_ = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, id);
        } else if (!sleeping && id != passesId_ && hotkeys_ == nullptr && passesId_ != 0) {
            hotkeysId_ = id;
            hotkeys_ = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, id);
        }
        hotkeyTimes_ += !sleeping && id == hotkeysId_ ? 1 : 0;
    }

    Win32TickClock real_;
    mutable std::mutex mutex_;
    DWORD passesId_ = 0;
    DWORD hotkeysId_ = 0;
    HANDLE passes_ = nullptr;
    HANDLE hotkeys_ = nullptr;
    int hotkeyTimes_ = 0;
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
    XInputPads xinput;
    PadPoller pads(xinput);
    if (!poller.open(reinterpret_cast<NativeWindow>(window), false, false)) {
        std::fprintf(stderr, "the keyboard did not open: 0x%08X\n", static_cast<unsigned>(poller.lastResult()));
        return 1;
    }

    const DWORD wallMs = static_cast<DWORD>(seconds) * 1000;
    const double idleStart = processCpuMs();
    Sleep(wallMs);
    const double idleCpu = processCpuMs() - idleStart;

    double hotkeysCpu = 0;
    double passesCpu = 0;
    double busyCpu = 0;
    int turns = 0;
    {
        const double busyStart = processCpuMs();
        // The passes' thread first, so that the clock tells the two apart.
        PassesThread passes(trainer, clock);
        Sleep(50);
        HotkeyThread hotkeys(poller, pads, clock);
        Sleep(wallMs - 50);
        busyCpu = processCpuMs() - busyStart;
        hotkeysCpu = threadCpuMs(clock.hotkeys());
        passesCpu = threadCpuMs(clock.passes());
        turns = clock.hotkeyTurns();
    }
    poller.close();
    if (window != nullptr) {
        DestroyWindow(window);
    }

    std::printf("rows %d, target %s, wall %d s\n", kRows, withGame ? "demogame.exe" : "none", seconds);
    std::printf("process without the threads:   %.1f ms CPU (%.3f%% of one core)\n", idleCpu,
                100.0 * idleCpu / wallMs);
    std::printf("process with both threads:     %.1f ms CPU (%.3f%% of one core)\n", busyCpu,
                100.0 * busyCpu / wallMs);
    std::printf("hotkey thread alone:           %.1f ms CPU (%.3f%% of one core), %d turns, %.3f ms per turn\n",
                hotkeysCpu, 100.0 * hotkeysCpu / wallMs, turns, turns > 0 ? hotkeysCpu / turns : 0.0);
    std::printf("passes' thread alone:          %.1f ms CPU (%.3f%% of one core)\n", passesCpu,
                100.0 * passesCpu / wallMs);
    std::printf("XInput: %s\n", xinput.available() ? "loaded" : "no DLL");
    return 0;
}
