// trainer-run finds the game from outside Wine, by the rules of its names.
#include "e2e/linux/RunE2e.h"

#include "demogame/DemoGameLayout.h"

namespace e2e {
namespace {

class FindTest : public RunE2eTest {
protected:
    // The game as `name`, ready, and trainer-run alone with the demo trainer made for that name.
    void startBoth(const std::string& name) {
        startGame(name);
        startTrainer(name);
    }
    void startGame(const std::string& name) {
        std::string error;
        game = WineGame::start(folder, name, {"--frozen"}, error);
        ASSERT_TRUE(game) << error;
        ASSERT_TRUE(game->ready(kPatience)) << "the demo game did not start";
    }
    void startTrainer(const std::string& name) {
        std::string error;
        const auto trainer = packDemoTrainer(folder, name, error);
        ASSERT_FALSE(trainer.empty()) << error;
        run = RunningTrainer::start(folder, trainer, {}, {}, error);
        ASSERT_TRUE(run) << error;
    }

    std::optional<WineGame> game;
    std::optional<RunningTrainer> run;
};

TEST_F(FindTest, TheGameIsFoundAndNotAProcessThatCarriesItsPathAsAnArgument) {
    // Proton's wrappers carry the game's path among their arguments: never the
    // game. Started after it, a match would come later in the walk and be taken.
    startGame(gameName);
    std::string error;
    // One process that waits with the path as its argument, and writes to a file
    // of its own: a child left behind on the test's output would hold ctest
    // until it ends.
    SpawnedProcess decoy = SpawnedProcess::start({"tail", "-f", "/dev/null", (folder / gameName).string()}, folder,
                                                 {}, folder / "decoy.log", error);
    ASSERT_TRUE(decoy.started()) << error;
    startTrainer(gameName);
    const uint32_t attached = run->attachedWithin(kPatience);
    EXPECT_EQ(attached, static_cast<uint32_t>(game->id())) << run->terminal();
    EXPECT_EQ(commOf(game->id()), gameName);
    // The title says so once the places are looked up, and the terminal with it.
    EXPECT_TRUE(pollFor(kPatience, [&] { return run->rows()["title"].get<std::string>().find(" - OK; Sys = Linux") != std::string::npos; }))
        << run->rows().dump();
    const std::string line = "game: " + gameName + ", process " + std::to_string(game->id());
    EXPECT_TRUE(pollFor(kPatience, [&] { return run->terminal().find(line) != std::string::npos; })) << run->terminal();
}

TEST_F(FindTest, ANameLongerThanFifteenBytesIsFound) {
    const std::string longName = gameName.substr(0, gameName.size() - 4) + "-demogame-with-a-long-name.exe";
    startBoth(longName);
    EXPECT_EQ(commOf(game->id()), longName.substr(0, 15)); // what the kernel keeps of it
    EXPECT_EQ(run->attachedWithin(kPatience), static_cast<uint32_t>(game->id())) << run->terminal();
    // And its places resolve under that name: the executable's module is the long name.
    const nlohmann::json gold = run->rowOnceItHolds(kDemoHeroGold, [](const nlohmann::json& row) { return row["reachable"] == true; });
    EXPECT_EQ(gold["reachable"], true) << gold.dump();
}

TEST_F(FindTest, AGameThatALauncherStartedBeforeItEndedIsFound) {
    std::string error;
    std::filesystem::copy_file(runPaths().demoGame, folder / gameName);
    std::filesystem::copy_file(runPaths().demoBank, folder / "demobank.dll");
    // Wine's start.exe starts the game and ends at once, as game launchers do.
    SpawnedProcess launcher = SpawnedProcess::start(
        {runPaths().wine.string(), "start", "/unix", (folder / gameName).string(), "--frozen"}, folder, {},
        folder / "game.log", error);
    ASSERT_TRUE(launcher.started()) << error;
    EXPECT_TRUE(launcher.waitExit(kPatience)) << "the launcher did not end";
    const auto trainer = packDemoTrainer(folder, gameName, error);
    ASSERT_FALSE(trainer.empty()) << error;
    run = RunningTrainer::start(folder, trainer, {}, {}, error);
    ASSERT_TRUE(run) << error;
    const uint32_t attached = run->attachedWithin(kPatience);
    ASSERT_NE(attached, 0U) << run->terminal();
    EXPECT_EQ(commOf(static_cast<pid_t>(attached)), gameName);
    EXPECT_EQ(readU32(static_cast<pid_t>(attached), demogame::kReady), demogame::kReadyMagic);
    kill(static_cast<pid_t>(attached), SIGKILL); // not a child of the test: it ends here
}

} // namespace
} // namespace e2e
