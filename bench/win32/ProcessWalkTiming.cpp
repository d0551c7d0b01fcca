// Cost of one process walk, and of searching with a walk every 500 ms, on
// this Windows (or Wine). Built and run by scripts/bench-process-walk.sh.
//   process-walk-timing.exe walks N      N timed walks of each kind
//   process-walk-timing.exe search S     a walk every 500 ms for S seconds, then CPU times
//   process-walk-timing.exe idle S       the same time without walks (the baseline)
#include "model/Trainer.h"
#include "process/ProcessEnumerator.h"
#include "process/ProcessFinder.h"
#include "process/win32/Win32ProcessSystem.h"
#include "process/win32/Win32SystemQuery.h"

#include "common/win32/WindowsApi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reports the 95/98/Me family, so that the same system is walked through Toolhelp.
class OtherFamily final : public SystemQuery {
public:
    // 1 is VER_PLATFORM_WIN32_WINDOWS. The other fields of the record stay as the caller left
    // them.
    bool queryVersion(VersionRecordKind, VersionRecord& record) override {
        record.platformId = 1;
        return true;
    }
    std::optional<std::string> machineString(std::string_view, std::string_view, uint32_t) override {
        return std::nullopt;
    }
};

// Tallies the processes reported to it and does nothing else with them, so the timed walk carries
// almost no cost of its own. The count runs on from walk to walk unless the caller resets it.
class Counter final : public ProcessEnumerator {
public:
    using ProcessEnumerator::ProcessEnumerator;
    bool onProcess(std::string_view, uint32_t) override {
        ++count;
        return true;
    }
    int count = 0;
};

// Milliseconds on the performance counter, of use only as a difference between two calls. The
// frequency is fixed while the system runs, so it is read once: at 10,000,000 ticks a second,
// ticksPerMs is 10,000 and 25,000 ticks come out as 2.5 ms.
double now() {
    static const double ticksPerMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / ticksPerMs;
}

// Kernel plus user time of this whole process, all threads together. A FILETIME counts units of
// 100 ns, so dividing by 1e4 gives milliseconds: 156,250 units are 15.625 ms.
double cpuMs() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ms = [](FILETIME t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
    };
    return ms(kernel) + ms(user);
}

// The caller must pass at least one walk, since the mean divides by the number and the minimum and
// maximum read the ends of the sorted list. With an even number the median is the upper of the
// middle two: for 200 walks, times[100].
void timeWalks(const char* name, SystemQuery& version, int walks) {
    Win32ProcessSystem system;
    Counter walk(system, version);
    // Done before the clock starts, so that loading is not charged to the first walk.
    walk.loadLibraries();
    std::vector<double> times;
    for (int i = 0; i < walks; ++i) {
        walk.count = 0;
        const double start = now();
        static_cast<void>(walk.enumerateProcesses());
        // The clock is read before push_back runs, so growing the vector is never timed.
        times.push_back(now() - start);
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (const double t : times) {
        sum += t;
    }
    std::printf("%-9s processes %3d  walks %4d  mean %8.3f ms  median %8.3f ms  min %8.3f ms  max %8.3f ms\n", name,
                walk.count, walks, sum / walks, times[times.size() / 2], times.front(), times.back());
}

// Both modes run the same loop with the same sleeps, so the CPU time of an idle run can be
// subtracted from that of a search.
void search(int seconds, bool walk) {
    Win32ProcessSystem system;
    Win32SystemQuery version;
    Trainer trainer;
    trainer.info.targetProgram = "no-such-game.exe";
    ProcessFinder finder(system, version, trainer);
    finder.loadLibraries();
    const double cpuStart = cpuMs();
    const double start = now();
    int walks = 0;
    // The time is checked only between rounds, so the last sleep may overrun it; the percentage
    // therefore uses the measured time. 30 seconds give about 60 walks at most.
    while (now() - start < seconds * 1000.0) {
        if (walk) {
            static_cast<void>(finder.enumerateProcesses());
            ++walks;
        }
        Sleep(500);
    }
    const double elapsed = now() - start;
    const double cpu = cpuMs() - cpuStart;
    std::printf("%s: %d walks in %.0f ms, own CPU %.1f ms (%.3f %%)\n", walk ? "search" : "idle", walks, elapsed, cpu,
                100.0 * cpu / elapsed);
}

} // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "walks";
    // atoi gives 0 for text that is no number, and each mode replaces zero or less with its own
    // default.
    const int amount = argc > 2 ? std::atoi(argv[2]) : 0;
    if (std::strcmp(mode, "walks") == 0) {
        Win32SystemQuery version;
        OtherFamily toolhelp;
        const int walks = amount > 0 ? amount : 200;
        timeWalks("PSAPI", version, walks);
        timeWalks("Toolhelp", toolhelp, walks);
    } else if (std::strcmp(mode, "search") == 0 || std::strcmp(mode, "idle") == 0) {
        search(amount > 0 ? amount : 30, std::strcmp(mode, "search") == 0);
    } else {
        std::fprintf(stderr, "usage: process-walk-timing.exe walks N | search S | idle S\n");
        return 2;
    }
    return 0;
}
