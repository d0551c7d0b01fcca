#include "app/linux/Launcher.h"
#include "app/linux/SignalWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr int kChildrenLeft = 200; // the launcher returned with a child of its own still there
constexpr int kNotStarted = 201;

// Runs a launcher of `command` in a process of its own, as trainer-run's
// main thread would (a subreaper stays one for good, and the test program
// must not become one): its exit code, or kChildrenLeft / kNotStarted.
class LaunchedCommand {
public:
    explicit LaunchedCommand(std::vector<std::string> command, std::function<uint32_t()> game = {}) {
        pid_ = fork();
        if (pid_ == 0) {
            std::signal(SIGPIPE, SIG_IGN); // as trainer-run has it
            SignalWait signals;
            Launcher launcher(signals);
            if (const auto problem = launcher.start(command)) {
                _exit(problem->find("cannot start " + command.front()) != std::string::npos ? kNotStarted : 1);
            }
            const int code = launcher.run(game);
            _exit(childrenOf(getpid()).empty() ? code : kChildrenLeft);
        }
    }
    ~LaunchedCommand() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            (void)finish();
        }
    }
    [[nodiscard]] pid_t id() const { return pid_; }
    // The launcher's exit code, -1 when it was killed.
    int finish() {
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    bool waited_ = false;
};

TEST(LauncherTest, EndsWithTheCommandsExitCode) {
    const std::pair<const char*, int> cases[] = {
        {"exit 0", 0},
        {"exit 7", 7},
        {"kill -KILL $$", 128 + SIGKILL}, // as a shell reports a program killed by a signal
    };
    for (const auto& [script, code] : cases) {
        LaunchedCommand launched({"sh", "-c", script});
        EXPECT_EQ(launched.finish(), code) << script;
    }
}

TEST(LauncherTest, TheCommandGetsTheSignalsAFreshProgramHas) {
    // Blocked and read by the launcher, ignored by trainer-run: neither reaches the command.
    LaunchedCommand pipe({"sh", "-c", "kill -PIPE $$; exit 0"});
    EXPECT_EQ(pipe.finish(), 128 + SIGPIPE);
    LaunchedCommand term({"sh", "-c", "kill -TERM $$; exit 0"});
    EXPECT_EQ(term.finish(), 128 + SIGTERM);
}

TEST(LauncherTest, ACommandThatCannotStartIsSaid) {
    LaunchedCommand launched({"/nonexistent/game"});
    EXPECT_EQ(launched.finish(), kNotStarted);
}

TEST(LauncherTest, StaysUntilWhatTheCommandLeftBehindHasEndedAndReapsIt) {
    // The double fork of Wine: the command ends at once, its child runs on and is left to the launcher.
    const auto start = std::chrono::steady_clock::now();
    LaunchedCommand launched({"sh", "-c", "(sleep 0.5; exit 0) & exit 3"});
    EXPECT_EQ(launched.finish(), 3); // and no child, zombies included, was left
    EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);
}

TEST(LauncherTest, AGameThatOutlivesItsLauncherGivesItsOwnExitCode) {
    const std::filesystem::path pidFile =
        std::filesystem::temp_directory_path() / ("launcher-game-" + std::to_string(getpid()));
    std::filesystem::remove(pidFile);
    LaunchedCommand launched({"sh", "-c", "sh -c 'sleep 0.5; exit 5' & echo $! > " + pidFile.string() + "; exit 0"},
                             [pidFile]() -> uint32_t {
                                 std::ifstream in(pidFile);
                                 uint32_t pid = 0;
                                 return in >> pid ? pid : 0;
                             });
    EXPECT_EQ(launched.finish(), 5);
    std::filesystem::remove(pidFile);
}

TEST(LauncherTest, PassesAnEndRequestOnToTheCommand) {
    LaunchedCommand launched({"sh", "-c", "trap 'exit 9' TERM; for i in $(seq 100); do sleep 0.05; done; exit 1"});
    std::this_thread::sleep_for(300ms); // the shell has set its trap
    ASSERT_EQ(kill(launched.id(), SIGTERM), 0);
    EXPECT_EQ(launched.finish(), 9); // the command chose how to end: the launcher did not just die
}

} // namespace
