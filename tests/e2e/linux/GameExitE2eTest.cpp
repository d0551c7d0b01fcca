// The game killed while trainer-run keeps a value in it, and a new game found at once.
#include "e2e/linux/RunE2e.h"

#include "demogame/DemoGameLayout.h"

#include <csignal>

namespace e2e {
namespace {

using namespace demogame;

class GameExitTest : public RunE2eTest {};

TEST_F(GameExitTest, KilledDuringAFreezeTheRowsTurnRedAndANewGameIsTakenWithinTwoSeconds) {
    std::string error;
    auto game = WineGame::start(folder, gameName, {}, error);
    ASSERT_TRUE(game) << error;
    ASSERT_TRUE(game->ready(kPatience));
    const auto trainer = packDemoTrainer(folder, gameName, error);
    ASSERT_FALSE(trainer.empty()) << error;
    auto run = RunningTrainer::start(folder, trainer, {}, {}, error);
    ASSERT_TRUE(run) << error;
    ASSERT_EQ(run->attachedWithin(kPatience), static_cast<uint32_t>(game->id()));
    ASSERT_EQ(run->press(kDemoHealth)["row"]["active"], true);
    ASSERT_TRUE(pollFor(2s, [&] { return game->u32(kHealth).value_or(0) >= 990; }));

    ::kill(game->id(), SIGKILL);
    const nlohmann::json red = run->rowOnceItHolds(kDemoHealth, [](const nlohmann::json& r) { return r["reachable"] == false; });
    EXPECT_EQ(red["reachable"], false) << red.dump();
    EXPECT_EQ(red["active"], true); // still on: it goes on in the next game
    EXPECT_TRUE(pollFor(2s, [&] { return run->rows()["attached"].is_null(); })) << "the game's end went unnoticed";
    EXPECT_TRUE(run->process().running());
    game.reset();

    auto next = WineGame::start(folder, gameName, {}, error);
    ASSERT_TRUE(next) << error;
    ASSERT_TRUE(next->ready(kPatience));
    const auto ready = std::chrono::steady_clock::now();
    EXPECT_EQ(run->attachedWithin(kPatience), static_cast<uint32_t>(next->id()));
    const auto took = std::chrono::steady_clock::now() - ready;
    EXPECT_LT(took, 2s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_TRUE(pollFor(2s, [&] { return next->u32(kHealth).value_or(0) >= 990; })) << "the freeze goes on in the new game";
    EXPECT_EQ(run->rowOnceItHolds(kDemoHealth, [](const nlohmann::json& r) { return r["reachable"] == true; })["reachable"], true);
    EXPECT_NE(run->terminal().find("notice: Error!: Process was closed!"), std::string::npos) << run->terminal();
}

} // namespace
} // namespace e2e
