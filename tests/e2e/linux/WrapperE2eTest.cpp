// trainer-run as the game's launcher: `trainer-run T.exe -- %command%`.
#include "e2e/linux/RunE2e.h"

#include <fstream>

namespace e2e {
namespace {

class WrapperTest : public RunE2eTest {
protected:
    // Closes the game's window, as a player would (Wine's taskkill without /f:
    // a close message), until the game has ended; it then quits with its own
    // exit code. Asked again, for a window that is not there yet takes no
    // message; and no more once the game is gone, for every Wine program
    // keeps the prefix's server, and so the launcher, alive.
    void closeGame(pid_t game) {
        (void)pollFor(kPatience, [&] {
            if (!alive(game)) {
                return true;
            }
            std::string error;
            SpawnedProcess close = SpawnedProcess::start({runPaths().wine.string(), "taskkill", "/im", gameName},
                                                         folder, {}, folder / "taskkill.log", error);
            (void)close.waitExit(kPatience);
            return false;
        });
    }
    void copyGame() {
        std::filesystem::copy_file(runPaths().demoGame, folder / gameName);
        std::filesystem::copy_file(runPaths().demoBank, folder / "demobank.dll");
    }
};

TEST_F(WrapperTest, EndsWithTheGamesExitCodeAndWasAttachedMeanwhile) {
    std::string error;
    const auto trainer = packDemoTrainer(folder, gameName, error);
    ASSERT_FALSE(trainer.empty()) << error;
    copyGame();
    auto run = RunningTrainer::start(folder, trainer, {"--", runPaths().wine.string(), gameName, "--exit-code", "42"},
                                     {}, error);
    ASSERT_TRUE(run) << error;
    const uint32_t attached = run->attachedWithin(kPatience);
    EXPECT_NE(attached, 0U) << run->terminal();
    EXPECT_EQ(commOf(static_cast<pid_t>(attached)), gameName);
    closeGame(static_cast<pid_t>(attached));
    EXPECT_EQ(run->process().waitExit(60s), 42) << run->terminal();
}

TEST_F(WrapperTest, AGameItsLauncherLeftBehindStillGivesItsExitCode) {
    std::string error;
    const auto trainer = packDemoTrainer(folder, gameName, error);
    ASSERT_FALSE(trainer.empty()) << error;
    copyGame();
    // A launcher that starts the game and is gone at once, as game launchers are.
    const std::string launch = "'" + runPaths().wine.string() + "' " + gameName + " --exit-code 7 & exit 0";
    auto run = RunningTrainer::start(folder, trainer, {"--", "sh", "-c", launch}, {}, error);
    ASSERT_TRUE(run) << error;
    const uint32_t attached = run->attachedWithin(kPatience);
    EXPECT_NE(attached, 0U) << run->terminal();
    closeGame(static_cast<pid_t>(attached));
    EXPECT_EQ(run->process().waitExit(60s), 7) << run->terminal();
}

TEST_F(WrapperTest, ATrainerThatCannotLoadLeavesTheGameToRun) {
    copyGame();
    std::ofstream(folder / "broken.exe") << "MZ, and no package after it";
    std::string error;
    // Nothing waits on the game here: it closes by itself a moment after it started.
    auto run = RunningTrainer::start(
        folder, folder / "broken.exe",
        {"--", runPaths().wine.string(), gameName, "--quit-after", "2", "--exit-code", "3"}, {}, error);
    ASSERT_TRUE(run) << error;
    EXPECT_EQ(run->process().waitExit(60s), 3) << run->terminal();
    EXPECT_NE(run->terminal().find("the game runs without it"), std::string::npos) << run->terminal();
}

} // namespace
} // namespace e2e
