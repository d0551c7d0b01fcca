// load_against_game: a packaged trainer of many rows held against the demo game
// for a while, measured from outside (scripts/bench-load.sh runs it):
//   load_against_game TRAINER GAME SECONDS FIRST_ADDRESS FIRST_VALUE LAST_ADDRESS LAST_VALUE
// FIRST and LAST are the first and the last active row of the trainer: their
// addresses and the Dword each keeps writing. Prints READY when the measured
// time starts and DONE when it ends, then closes the trainer.
//
// The enforcement interval is watched on the game's memory: a prober thread
// reads both Dwords every kProbePeriod; when the trainer has written
// FIRST_VALUE it notes the time and writes 0 over it, so the next sighting is
// the next pass. The time between two sightings is the interval between two
// enforcement passes (to the prober's period); FIRST to LAST in one pass is
// how long the pass takes to write its rows. Under Wine every cross-process
// read and write is a request to the one wineserver that also carries the
// trainer's: the prober asks seldom, so as not to slow what it measures.
// Once a second another thread sends the trainer's window WM_NULL and its
// list LVM_GETITEMCOUNT and times the answers; for comparison it sends the
// game's window, which has nothing to do but its 100 ms tick, WM_NULL too:
// what both show is the machine's and Wine's, not the trainer's.
#include "e2e/ChildProcess.h"
#include "e2e/Polling.h"
#include "e2e/RemoteWindows.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kEntryListId = 1002;
constexpr DWORD kProbePeriodMs = 20;
constexpr double kAnswerLimitMs = 100;
constexpr UINT kAnswerTimeoutMs = 10000; // a hung window shows as a long answer, not a lost one
// Starting and attaching 10,000 rows on a busy machine may take longer than the tests' patience.
constexpr std::chrono::milliseconds kStartPatience = std::chrono::seconds(120);

int fail(const std::string& what) {
    std::fprintf(stderr, "load_against_game: %s\n", what.c_str());
    return 1;
}

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Figures {
    size_t count = 0;
    double median = 0;
    double p99 = 0;
    double max = 0;
};

Figures figuresOf(std::vector<double> values) {
    Figures f;
    if (values.empty()) {
        return f;
    }
    std::sort(values.begin(), values.end());
    f.count = values.size();
    f.median = values[values.size() / 2];
    f.p99 = values[std::min(values.size() - 1, values.size() * 99 / 100)];
    f.max = values.back();
    return f;
}

void print(const char* what, const std::vector<double>& values) {
    const Figures f = figuresOf(values);
    std::printf("%s: %zu samples, median %.1f ms, p99 %.1f ms, max %.1f ms\n", what, f.count, f.median, f.p99, f.max);
}

struct Watched {
    uintptr_t address = 0;
    uint32_t value = 0;
};

uint32_t dwordAt(HANDLE game, uintptr_t address) {
    uint32_t value = 0;
    SIZE_T moved = 0;
    if (!ReadProcessMemory(game, reinterpret_cast<const void*>(address), &value, sizeof value, &moved) ||
        moved != sizeof value) {
        return 0;
    }
    return value;
}

void clearDword(HANDLE game, uintptr_t address) {
    const uint32_t zero = 0;
    WriteProcessMemory(game, reinterpret_cast<void*>(address), &zero, sizeof zero, nullptr);
}

// What the prober saw: each pass's sighting of the first and last row.
struct PassLog {
    std::vector<Clock::time_point> firstSeen;
    std::vector<double> writeSpanMs; // first row to last row within one pass
    std::vector<double> probePeriodMs;
};

void probe(HANDLE game, Watched first, Watched last, const std::atomic<bool>& stop, PassLog& log) {
    // Both were written before the start: only what the trainer writes from now on counts.
    clearDword(game, first.address);
    clearDword(game, last.address);
    std::optional<Clock::time_point> passStart;
    Clock::time_point previous = Clock::now();
    while (!stop) {
        const Clock::time_point now = Clock::now();
        log.probePeriodMs.push_back(msBetween(previous, now));
        previous = now;
        if (dwordAt(game, first.address) == first.value) {
            passStart = now;
            log.firstSeen.push_back(now);
            clearDword(game, first.address);
        }
        if (dwordAt(game, last.address) == last.value) {
            if (passStart) {
                log.writeSpanMs.push_back(msBetween(*passStart, now));
                passStart.reset();
            }
            clearDword(game, last.address);
        }
        Sleep(kProbePeriodMs);
    }
}

struct AnswerLog {
    std::vector<Clock::time_point> at;
    std::vector<double> wmNullMs;
    std::vector<double> itemCountMs;
    std::vector<double> gameWmNullMs;
    int unanswered = 0;
    int wrongCount = 0;
};

// Times one message to `window`; a message that found no answer in kAnswerTimeoutMs counts as that long.
double timedSend(HWND window, UINT message, DWORD_PTR& result, int& unanswered) {
    const Clock::time_point start = Clock::now();
    if (!SendMessageTimeoutW(window, message, 0, 0, SMTO_NORMAL, kAnswerTimeoutMs, &result)) {
        ++unanswered;
    }
    return msBetween(start, Clock::now());
}

void askWindow(HWND main, HWND list, HWND gameWindow, int rows, const std::atomic<bool>& stop, AnswerLog& log) {
    Clock::time_point next = Clock::now();
    while (!stop) {
        DWORD_PTR result = 0;
        log.at.push_back(Clock::now());
        log.wmNullMs.push_back(timedSend(main, WM_NULL, result, log.unanswered));
        log.itemCountMs.push_back(timedSend(list, LVM_GETITEMCOUNT, result, log.unanswered));
        log.wrongCount += static_cast<int>(result) != rows ? 1 : 0;
        log.gameWmNullMs.push_back(timedSend(gameWindow, WM_NULL, result, log.unanswered));
        next += std::chrono::seconds(1);
        while (!stop && Clock::now() < next) {
            Sleep(20);
        }
    }
}

// Per minute: the enforcement interval and the slowest window answer, to show the run stays even.
void printMinutes(Clock::time_point start, Clock::time_point end, const std::vector<double>& intervals,
                  const std::vector<Clock::time_point>& intervalEnds, const AnswerLog& answers) {
    for (int minute = 0; start + std::chrono::minutes(minute) + std::chrono::seconds(1) < end; ++minute) {
        const auto from = start + std::chrono::minutes(minute);
        const auto to = from + std::chrono::minutes(1);
        std::vector<double> inMinute;
        for (size_t i = 0; i < intervals.size(); ++i) {
            if (intervalEnds[i] >= from && intervalEnds[i] < to) {
                inMinute.push_back(intervals[i]);
            }
        }
        double slowest = 0;
        double slowestGame = 0;
        int over = 0;
        for (size_t i = 0; i < answers.at.size(); ++i) {
            if (answers.at[i] >= from && answers.at[i] < to) {
                slowest = std::max({slowest, answers.wmNullMs[i], answers.itemCountMs[i]});
                slowestGame = std::max(slowestGame, answers.gameWmNullMs[i]);
                over += (answers.wmNullMs[i] > kAnswerLimitMs ? 1 : 0) + (answers.itemCountMs[i] > kAnswerLimitMs ? 1 : 0);
            }
        }
        std::printf("minute %d: %zu enforcement intervals ended; trainer's slowest answer %.1f ms, %d over %.0f ms; "
                    "game's slowest %.1f ms\n",
                    minute + 1, inMinute.size(), slowest, over, kAnswerLimitMs, slowestGame);
    }
}

int run(const std::wstring& trainerExe, const std::wstring& gameExe, int seconds, Watched first, Watched last) {
    std::string error;
    ChildProcess game = ChildProcess::start(gameExe, L"", error);
    if (!game.started() || !pollFor(kStartPatience, [&] { return findTopWindow(game.id()) != nullptr; })) {
        return fail("the game did not start " + error);
    }
    const Clock::time_point trainerStart = Clock::now();
    ChildProcess trainer = ChildProcess::start(trainerExe, L"", error);
    if (!trainer.started()) {
        return fail("the trainer did not start " + error);
    }
    const auto box = pollFor(kStartPatience, [&] { return findBox(trainer.id()); });
    if (!box) {
        return fail(trainer.running() ? "no information box" : "the trainer ended before its information box");
    }
    const double toBoxMs = msBetween(trainerStart, Clock::now());
    const Clock::time_point okPressed = Clock::now();
    if (!pressOk(*box, kPatience)) {
        return fail("the information box did not close");
    }
    HWND main = waitForMainWindow(trainer.id(), kStartPatience);
    if (main == nullptr) {
        return fail("no main window");
    }
    const double toWindowMs = msBetween(okPressed, Clock::now());
    HWND list = GetDlgItem(main, kEntryListId);
    DWORD_PTR rows = 0;
    SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, kAnswerTimeoutMs, &rows);
    const bool enforced = pollFor(kStartPatience, [&] {
        return dwordAt(game.handle(), first.address) == first.value && dwordAt(game.handle(), last.address) == last.value;
    });
    if (!enforced) {
        return fail("the trainer did not write its first and last active rows");
    }
    const double toEnforcedMs = msBetween(okPressed, Clock::now());
    std::printf("rows in the list: %d\n", static_cast<int>(rows));
    std::printf("start to information box %.0f ms; OK to main window %.0f ms; OK to both rows written %.0f ms\n",
                toBoxMs, toWindowMs, toEnforcedMs);
    std::printf("READY\n");
    std::fflush(stdout);

    std::atomic<bool> stop{false};
    PassLog passes;
    AnswerLog answers;
    const Clock::time_point start = Clock::now();
    std::thread prober([&] { probe(game.handle(), first, last, stop, passes); });
    HWND gameWindow = findTopWindow(game.id());
    std::thread asker([&] { askWindow(main, list, gameWindow, static_cast<int>(rows), stop, answers); });
    Sleep(static_cast<DWORD>(seconds) * 1000);
    stop = true;
    const Clock::time_point stopped = Clock::now();
    prober.join();
    asker.join();
    const bool stillRunning = trainer.running() && game.running();
    std::printf("DONE\n");
    std::fflush(stdout);

    std::vector<double> intervals;
    std::vector<Clock::time_point> intervalEnds;
    for (size_t i = 1; i < passes.firstSeen.size(); ++i) {
        intervals.push_back(msBetween(passes.firstSeen[i - 1], passes.firstSeen[i]));
        intervalEnds.push_back(passes.firstSeen[i]);
    }
    std::printf("measured for %.1f s\n", msBetween(start, Clock::now()) / 1000);
    print("enforcement interval (first active row, write to write)", intervals);
    print("one pass writing its rows (first to last active row)", passes.writeSpanMs);
    print("prober period (its resolution)", passes.probePeriodMs);
    print("window answer to WM_NULL", answers.wmNullMs);
    print("list answer to LVM_GETITEMCOUNT", answers.itemCountMs);
    print("for comparison, the game window's answer to WM_NULL", answers.gameWmNullMs);
    const auto over = [](const std::vector<double>& v) {
        return std::count_if(v.begin(), v.end(), [](double ms) { return ms > kAnswerLimitMs; });
    };
    std::printf("trainer answers over %.0f ms: %d (the game's: %d); unanswered within %u ms: %d; wrong item counts: %d\n", kAnswerLimitMs,
                static_cast<int>(over(answers.wmNullMs) + over(answers.itemCountMs)),
                static_cast<int>(over(answers.gameWmNullMs)), kAnswerTimeoutMs,
                answers.unanswered, answers.wrongCount);
    printMinutes(start, stopped, intervals, intervalEnds, answers);
    if (!stillRunning) {
        return fail("the trainer or the game ended during the run");
    }
    PostMessageW(main, WM_CLOSE, 0, 0);
    const auto code = trainer.waitExit(kPatience);
    return code == std::optional<DWORD>(0) ? 0 : fail("the trainer did not end cleanly");
}

std::optional<uint32_t> number(const wchar_t* text) {
    wchar_t* end = nullptr;
    const unsigned long long value = std::wcstoull(text, &end, 0);
    if (end == text || *end != L'\0' || value > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 8) {
        return fail("usage: load_against_game TRAINER GAME SECONDS FIRST_ADDRESS FIRST_VALUE LAST_ADDRESS LAST_VALUE");
    }
    std::optional<uint32_t> values[5];
    for (int i = 0; i < 5; ++i) {
        values[i] = number(argv[3 + i]);
        if (!values[i]) {
            return fail("SECONDS, the addresses and the values are numbers");
        }
    }
    if (*values[0] == 0 || *values[2] == 0 || *values[4] == 0) {
        return fail("SECONDS is positive and the watched values are not 0 (the prober writes 0)");
    }
    // As the end-to-end tests do: without a window manager Wine would wait 2 s at each hidden window.
    useWineWindowsWithoutManager();
    return run(argv[1], argv[2], static_cast<int>(*values[0]), {*values[1], *values[2]}, {*values[3], *values[4]});
}
