// trainer-run's attach-to-ready time against the demo game under wine64,
// the whole program from outside Wine (run by scripts/bench-trainer-run.sh
// inside scripts/with-wine.sh): how long from the game's values being in
// place (its ready marker) until trainer-run is attached and has looked up
// every place (the god-mode row's byte pattern found: its tick), with
// trainer-run waiting for the game as a launcher does; and from trainer-run's
// start until the same, beside a game that runs already.
#include "demogame/DemoGameLayout.h"
#include "e2e/linux/RunHarness.h"

#include <algorithm>
#include <csignal>
#include <thread>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr int kRounds = 10;
constexpr int kGodMode = e2e::kDemoGodMode;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Seen {
    Clock::time_point attached;
    Clock::time_point ready;
};

// Polls the rows until trainer-run is attached to the game `pid`, and then
// until the god-mode row is reached in it; when each was first seen.
std::optional<Seen> readyIn(e2e::RunningTrainer& run, pid_t pid) {
    const auto deadline = Clock::now() + 30s;
    std::optional<Clock::time_point> attached;
    while (Clock::now() < deadline) {
        const nlohmann::json rows = run.rows();
        if (rows.is_object() && rows["attached"] == pid) {
            attached = attached.value_or(Clock::now());
            if (rows["rows"][kGodMode]["reachable"] == true) {
                return Seen{*attached, Clock::now()};
            }
        }
        std::this_thread::sleep_for(2ms);
    }
    return std::nullopt;
}

void report(const char* what, std::vector<double> times) {
    if (times.empty()) {
        std::printf("%s: no round finished\n", what);
        return;
    }
    std::sort(times.begin(), times.end());
    std::printf("%-48s rounds %zu  median %7.1f ms  min %7.1f ms  max %7.1f ms\n", what, times.size(),
                times[times.size() / 2], times.front(), times.back());
}

} // namespace

int main() {
    if (const std::string missing = e2e::missingForRun(); !missing.empty()) {
        std::fprintf(stderr, "attach_to_ready: %s\n", missing.c_str());
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("attach-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string name = "ab" + std::to_string(getpid()) + ".exe";
    std::string error;
    const auto trainer = e2e::packDemoTrainer(folder, name, error);
    if (trainer.empty()) {
        std::fprintf(stderr, "attach_to_ready: %s\n", error.c_str());
        return 1;
    }
    std::vector<double> gameFirst;
    std::vector<double> gameFirstAttached;
    std::vector<double> trainerFirst;
    std::vector<double> trainerFirstAttached;
    {
        auto run = e2e::RunningTrainer::start(folder, trainer, {}, {}, error);
        if (!run) {
            std::fprintf(stderr, "attach_to_ready: %s\n", error.c_str());
            return 1;
        }
        for (int round = 0; round < kRounds; ++round) {
            auto game = e2e::WineGame::start(folder, name, {"--frozen"}, error);
            if (!game || !game->ready(30s)) {
                continue;
            }
            const auto ready = Clock::now();
            if (const auto seen = readyIn(*run, game->id())) {
                trainerFirstAttached.push_back(ms(seen->attached - ready));
                trainerFirst.push_back(ms(seen->ready - ready));
            }
            game->process().kill();
            (void)e2e::pollFor(10s, [&] { return run->rows()["attached"].is_null(); });
        }
    }
    auto game = e2e::WineGame::start(folder, name, {"--frozen"}, error);
    if (game && game->ready(30s)) {
        for (int round = 0; round < kRounds; ++round) {
            const auto start = Clock::now();
            auto run = e2e::RunningTrainer::start(folder, trainer, {}, {}, error);
            if (!run) {
                continue;
            }
            if (const auto seen = readyIn(*run, game->id())) {
                gameFirstAttached.push_back(ms(seen->attached - start));
                gameFirst.push_back(ms(seen->ready - start));
            }
            run->process().signal(SIGTERM);
            (void)run->process().waitExit(10s);
        }
    }
    report("game ready -> attached (trainer-run waiting)", trainerFirstAttached);
    report("game ready -> every place reached", trainerFirst);
    report("trainer-run started -> attached (game running)", gameFirstAttached);
    report("trainer-run started -> every place reached", gameFirst);
    std::filesystem::remove_all(folder);
    return 0;
}
