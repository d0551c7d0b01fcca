// Hotkey figures of the whole trainer under Wine, for scripts/bench-hotkeys.sh:
//   trainer_hotkey_bench latency PRESSES  the time from a hotkey's key-down to
//                                         the game's memory changed, PRESSES times
//   trainer_hotkey_bench taps TAPS        how many taps of 20, 40 and 80 ms fire
//   trainer_hotkey_bench idle SECONDS     a trainer with 100 bound rows and no
//                                         game, left alone for SECONDS
// The first two hold 100 active entries against the demo game; a Swap row of
// a Dword in the game's scratch bytes carries the author's hotkey LCTRL+F1, and
// each firing swaps its bytes in or out, so every firing changes the game's
// memory at once. Keys go out through SendInput with the game in front.
// idle prints READY when the measured time starts and DONE when it ends (the
// script reads the CPU times from /proc: Wine reports none of other processes).
#include "demogame/DemoGameLayout.h"
#include "e2e/ChildProcess.h"
#include "e2e/E2ePaths.h"
#include "e2e/KeyInput.h"
#include "e2e/Polling.h"
#include "e2e/RemoteListView.h"
#include "e2e/RemoteWindows.h"
#include "e2e/TrainerPackages.h"

#include <timeapi.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace e2e;

namespace {

constexpr int kEntries = 100;
constexpr uint32_t kSwapAddress = demogame::kScratch + 0x800;

int fail(const std::string& what) {
    std::fprintf(stderr, "trainer_hotkey_bench: %s\n", what.c_str());
    return 1;
}

std::string entryJson(const std::string& name, uint32_t address, const std::string& value, const char* kind,
                      bool active, const std::string& hotkey) {
    std::string json = R"({"name": ")" + name + R"(", "address": )" + std::to_string(address) +
                       R"(, "valueType": )" + (std::string(kind) == "Swap" ? R"("ByteString")" : R"("Dword")") +
                       R"(, "value": ")" + value + R"(", "kind": ")" + kind + R"(", "active": )" +
                       (active ? "true" : "false");
    if (!hotkey.empty()) {
        json += R"(, "hotkey": ")" + hotkey + R"(")";
    }
    return json + "}";
}

std::string trainerJson(const std::vector<std::string>& entries) {
    std::string json = R"({"info": {"trainerTitle": "Замер клавиш", "targetProgram": "benchgame.exe"}, "entries": [)";
    for (size_t i = 0; i < entries.size(); ++i) {
        json += (i == 0 ? "" : ",") + entries[i];
    }
    return json + "]}";
}

// Row 0 the swap bound to LCTRL+F1, rows 1 to 100 Dwords kept in force.
std::string pressTrainer() {
    std::vector<std::string> entries{entryJson("Обмен", kSwapAddress, "5A5A5A5A", "Swap", false, "LCTRL+F1")};
    for (int i = 0; i < kEntries; ++i) {
        entries.push_back(entryJson("Значение " + std::to_string(i), demogame::kScratch + 4u * static_cast<uint32_t>(i),
                                    std::to_string(1000 + i), "Toggle", true, ""));
    }
    return trainerJson(entries);
}

// 100 rows bound as players bind them: 90 to LCTRL and a key, 10 to seven keys.
std::string idleTrainer() {
    static constexpr std::array<const char*, 26> kLetters = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                             "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                             "S", "T", "U", "V", "W", "X", "Y", "Z"};
    std::vector<std::string> entries;
    for (int i = 0; i < kEntries; ++i) {
        const auto key = [&](int k) { return std::string(kLetters[static_cast<size_t>(i + k) % kLetters.size()]); };
        const std::string hotkey = i < kEntries - 10 ? "LCTRL+" + key(0)
                                                     : "LCTRL+LSHIFT+LALT+" + key(0) + "+" + key(1) + "+" + key(2) +
                                                           "+" + key(3);
        entries.push_back(entryJson("Значение " + std::to_string(i), demogame::kScratch + 4u * static_cast<uint32_t>(i),
                                    std::to_string(1000 + i), "Toggle", false, hotkey));
    }
    return trainerJson(entries);
}

struct Setup {
    std::filesystem::path folder = newTempFolder();
    std::wstring trainer = (folder / L"bench-trainer.exe").wstring();
    std::wstring game = (folder / L"benchgame.exe").wstring();
};

bool prepare(const Setup& setup, const std::string& json, std::string& error) {
    const std::vector<std::byte> packaged = packagedTrainer(readFileBytes(runtimePath()), json, error);
    std::error_code ec;
    std::filesystem::copy_file(demoGamePath(), setup.game, ec);
    return !packaged.empty() && !ec && writeFileBytes(setup.trainer, packaged);
}

double msBetween(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t;
}

// The game and the trainer, attached, with every entry in force.
class Running {
public:
    bool start(const Setup& setup, std::string& error) {
        game_ = ChildProcess::start(setup.game, L"", error);
        trainer_ = ChildProcess::start(setup.trainer, L"", error);
        if (!game_.started() || !trainer_.started()) {
            return false;
        }
        const auto box = pollFor(kPatience, [&] { return findBox(trainer_.id()); });
        if (!box || !pressOk(*box, kPatience)) {
            error = "no information box";
            return false;
        }
        main_ = waitForMainWindow(trainer_.id(), kPatience);
        gameWindow_ = pollFor(kPatience, [&] { return findTopWindow(game_.id()); });
        if (main_ == nullptr || gameWindow_ == nullptr) {
            error = "no main window or no game window";
            return false;
        }
        RemoteListView list(GetDlgItem(main_, 1002), trainer_.id());
        const bool attached = pollFor(kPatience, [&] {
            const auto rows = list.rows();
            return rows && rows->size() == kEntries + 1 &&
                   std::all_of(rows->begin(), rows->end(), [](const ListRow& r) { return r.image == kGreenTick; });
        });
        const bool enforced = pollFor(kPatience, [&] {
            return gameDword(demogame::kScratch + 4u * (kEntries - 1)) == 1000u + kEntries - 1;
        });
        if (!attached || !enforced) {
            error = "the trainer did not attach and enforce its entries";
            return false;
        }
        if (!focusWindow(gameWindow_, kPatience)) {
            error = "the game did not take the focus";
            return false;
        }
        return true;
    }

    [[nodiscard]] uint32_t gameDword(uint32_t address) const {
        uint32_t value = 0;
        ReadProcessMemory(game_.handle(), reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), &value,
                          sizeof value, nullptr);
        return value;
    }

    // Waits up to `timeout` for the swap's bytes to differ from `before`; the time they did, if they did.
    [[nodiscard]] std::optional<LARGE_INTEGER> waitSwapChange(uint32_t before,
                                                             std::chrono::milliseconds timeout) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (gameDword(kSwapAddress) != before) {
                return now();
            }
            Sleep(1);
        }
        return std::nullopt;
    }

    int close() {
        PostMessageW(main_, WM_CLOSE, 0, 0);
        return trainer_.waitExit(kPatience) == std::optional<DWORD>(0) ? 0 : fail("the trainer did not end cleanly");
    }

private:
    ChildProcess game_;
    ChildProcess trainer_;
    HWND main_ = nullptr;
    HWND gameWindow_ = nullptr;
};

void printSpread(const char* what, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("%s: no samples\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))]; };
    std::printf("%s: %zu samples, min %.1f median %.1f p90 %.1f p95 %.1f max %.1f ms\n", what, ms.size(), ms.front(),
                at(0.5), at(0.9), at(0.95), ms.back());
}

// The guard lets a row fire again only after more than a second: presses start 1.3 s apart.
constexpr auto kPressSpacing = std::chrono::milliseconds(1300);

int latency(const Setup& setup, int presses) {
    Running running;
    std::string error;
    if (!running.start(setup, error)) {
        return fail(error);
    }
    std::vector<double> times;
    int missed = 0;
    for (int i = 0; i < presses; ++i) {
        const auto next = std::chrono::steady_clock::now() + kPressSpacing;
        // Presses land at every phase of the trainer's own cycles: 0 to 190 ms later each time.
        Sleep(static_cast<DWORD>((i * 37) % 200));
        const uint32_t before = running.gameDword(kSwapAddress);
        HeldKeys ctrl({kScanLeftCtrl});
        const LARGE_INTEGER down = now();
        HeldKeys f1({kScanF1});
        if (const auto changed = running.waitSwapChange(before, std::chrono::milliseconds(1000))) {
            times.push_back(msBetween(down, *changed));
        } else {
            ++missed;
        }
        f1.release();
        ctrl.release();
        std::this_thread::sleep_until(next);
    }
    printSpread("key-down to memory changed", times);
    std::printf("presses that changed nothing within 1 s: %d of %d\n", missed, presses);
    return running.close();
}

int taps(const Setup& setup, int count) {
    Running running;
    std::string error;
    if (!running.start(setup, error)) {
        return fail(error);
    }
    for (const int tapMs : {20, 40, 80}) {
        int fired = 0;
        std::vector<double> held;
        for (int i = 0; i < count; ++i) {
            const auto next = std::chrono::steady_clock::now() + kPressSpacing;
            Sleep(static_cast<DWORD>((i * 37) % 200));
            const uint32_t before = running.gameDword(kSwapAddress);
            {
                HeldKeys ctrl({kScanLeftCtrl});
                const LARGE_INTEGER down = now();
                HeldKeys f1({kScanF1});
                Sleep(static_cast<DWORD>(tapMs));
                f1.release();
                held.push_back(msBetween(down, now()));
            }
            // Looked at only once the keys are up: a firing while they were down counts the same.
            fired += running.waitSwapChange(before, std::chrono::milliseconds(600)) ? 1 : 0;
            std::this_thread::sleep_until(next);
        }
        std::printf("taps of %d ms: %d of %d fired\n", tapMs, fired, count);
        printSpread("  F1 down to F1 up (the tap as sent)", held);
    }
    return running.close();
}

int idle(const Setup& setup, int seconds) {
    std::string error;
    ChildProcess trainer = ChildProcess::start(setup.trainer, L"", error);
    const auto box = trainer.started() ? pollFor(kPatience, [&] { return findBox(trainer.id()); }) : std::nullopt;
    if (!box || !pressOk(*box, kPatience)) {
        return fail("no information box " + error);
    }
    HWND main = waitForMainWindow(trainer.id(), kPatience);
    if (main == nullptr) {
        return fail("no main window");
    }
    Sleep(2000); // start-up settles
    std::printf("READY\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(seconds) * 1000);
    std::printf("DONE\n");
    std::fflush(stdout);
    PostMessageW(main, WM_CLOSE, 0, 0);
    return trainer.waitExit(kPatience) == std::optional<DWORD>(0) ? 0 : fail("the trainer did not end cleanly");
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        return fail("usage: trainer_hotkey_bench latency PRESSES | taps TAPS | idle SECONDS");
    }
    const std::wstring mode = argv[1];
    const int number = std::wcstol(argv[2], nullptr, 10);
    if (number <= 0) {
        return fail("PRESSES, TAPS and SECONDS are positive whole numbers");
    }
    useWineWindowsWithoutManager();
    timeBeginPeriod(1);
    Setup setup;
    std::string error;
    if (!prepare(setup, mode == L"idle" ? idleTrainer() : pressTrainer(), error)) {
        return fail("cannot pack the bench trainer: " + error);
    }
    int result = 1;
    if (mode == L"latency") {
        result = latency(setup, number);
    } else if (mode == L"taps") {
        result = taps(setup, number);
    } else if (mode == L"idle") {
        result = idle(setup, number);
    } else {
        result = fail("unknown mode");
    }
    timeEndPeriod(1);
    std::error_code ec;
    std::filesystem::remove_all(setup.folder, ec);
    return result;
}
