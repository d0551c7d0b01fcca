// trainer-run as the game's launcher: `trainer-run T.exe -- %command%`.
#include "e2e/linux/RunE2e.h"

#include <csignal>
#include <fstream>

namespace e2e {
namespace {

class WrapperTest : public RunE2eTest {};

TEST_F(WrapperTest, EndsWithTheGamesExitCodeAndWasAttachedMeanwhile) {
    std::string error;
    const auto trainer = packDemoTrainer(folder, gameName, error);
    ASSERT_FALSE(trainer.empty()) << error;
    std::filesystem::copy_file(runPaths().demoGame, folder / gameName);
    std::filesystem::copy_file(runPaths().demoBank, folder / "demobank.dll");
    auto run = RunningTrainer::start(
        folder, trainer, {"--", runPaths().wine.string(), gameName, "--quit-after", "12", "--exit-code", "42"}, {},
        error);
    ASSERT_TRUE(run) << error;
    const uint32_t attached = run->attachedWithin(kPatience);
    EXPECT_NE(attached, 0U) << run->terminal();
    EXPECT_EQ(commOf(static_cast<pid_t>(attached)), gameName);
    EXPECT_EQ(run->process().waitExit(60s), 42) << run->terminal();
}

TEST_F(WrapperTest, AGameItsLauncherLeftBehindStillGivesItsExitCode) {
    std::string error;
    const auto trainer = packDemoTrainer(folder, gameName, error);
    ASSERT_FALSE(trainer.empty()) << error;
    std::filesystem::copy_file(runPaths().demoGame, folder / gameName);
    std::filesystem::copy_file(runPaths().demoBank, folder / "demobank.dll");
    // A launcher that starts the game and is gone at once, as game launchers are.
    const std::string launch = "'" + runPaths().wine.string() + "' " + gameName + " --quit-after 12 --exit-code 7 & exit 0";
    auto run = RunningTrainer::start(folder, trainer, {"--", "sh", "-c", launch}, {}, error);
    ASSERT_TRUE(run) << error;
    EXPECT_NE(run->attachedWithin(kPatience), 0U) << run->terminal();
    EXPECT_EQ(run->process().waitExit(60s), 7) << run->terminal();
}

TEST_F(WrapperTest, ATrainerThatCannotLoadLeavesTheGameToRun) {
    std::filesystem::copy_file(runPaths().demoGame, folder / gameName);
    std::filesystem::copy_file(runPaths().demoBank, folder / "demobank.dll");
    std::ofstream(folder / "broken.exe") << "MZ, and no package after it";
    std::string error;
    auto run = RunningTrainer::start(
        folder, folder / "broken.exe",
        {"--", runPaths().wine.string(), gameName, "--quit-after", "8", "--exit-code", "3"}, {}, error);
    ASSERT_TRUE(run) << error;
    EXPECT_EQ(run->process().waitExit(60s), 3) << run->terminal();
    EXPECT_NE(run->terminal().find("the game runs without it"), std::string::npos) << run->terminal();
}

} // namespace
} // namespace e2e
