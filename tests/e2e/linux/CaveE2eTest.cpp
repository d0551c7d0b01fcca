// God mode by a code cave, from outside Wine: the cave mapped in the game by
// one of its own threads, the site's jump in and out, and a trainer-run
// started again that finds its own jump.
#include "e2e/linux/RunE2e.h"

#include "demogame/DemoGameLayout.h"

#include <fstream>
#include <thread>

namespace e2e {
namespace {

using namespace demogame;

class CaveTest : public RunE2eTest {
protected:
    void startGame() {
        std::string error;
        game = WineGame::start(folder, gameName, {"--fight"}, error); // the hurt code runs every tick
        ASSERT_TRUE(game) << error;
        ASSERT_TRUE(game->ready(kPatience)) << "the demo game did not start";
        trainer = packDemoTrainer(folder, gameName, error);
        ASSERT_FALSE(trainer.empty()) << error;
        const auto tag = game->u64(kHurtCodeAddress);
        ASSERT_TRUE(tag);
        site = *tag + kHurtSiteOffset;
        ASSERT_EQ(siteBytes(), original());
    }
    void startTrainer() {
        std::string error;
        run = RunningTrainer::start(folder, trainer, {}, {}, error);
        ASSERT_TRUE(run) << error;
        ASSERT_EQ(run->attachedWithin(kPatience), static_cast<uint32_t>(game->id())) << run->terminal();
        // The site is found by its bytes once the game is attached.
        ASSERT_EQ(run->rowOnceItHolds(kDemoGodMode, [](const nlohmann::json& r) { return r["reachable"] == true; })["reachable"],
                  true);
    }
    [[nodiscard]] std::vector<uint8_t> siteBytes() const { return game->bytes(site, kHurtSiteSize); }
    [[nodiscard]] static std::vector<uint8_t> original() { return {std::begin(kHurtSite), std::end(kHurtSite)}; }
    // TracerPid of the game: 0 unless someone traces it right now.
    [[nodiscard]] std::string tracer() const {
        std::ifstream status("/proc/" + std::to_string(game->id()) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("TracerPid:", 0) == 0) {
                return line.substr(line.find_first_not_of(" \t", 10));
            }
        }
        return "?";
    }

    std::optional<WineGame> game;
    std::filesystem::path trainer;
    uint64_t site = 0;
    std::optional<RunningTrainer> run;
};

TEST_F(CaveTest, GodModeHoldsForAMinuteAndTwoHundredSwitchesLeaveTheCodeAsItWas) {
    startGame();
    startTrainer();
    const nlohmann::json on = run->press(kDemoGodMode);
    ASSERT_EQ(on["ok"], true) << on.dump();
    ASSERT_EQ(on["row"]["active"], true) << on.dump() << run->terminal();
    EXPECT_NE(siteBytes(), original());
    EXPECT_EQ(tracer(), "0"); // the cave's mapping call was made and the game let go

    // Fighting takes 2 every tick; the cave writes full health instead, from its first call on.
    std::this_thread::sleep_for(500ms);
    const auto until = std::chrono::steady_clock::now() + 60s;
    uint32_t lowest = kHeroHealthStart;
    while (std::chrono::steady_clock::now() < until) {
        lowest = std::min(lowest, game->heroU32(kHeroHealthOffset).value_or(0));
        std::this_thread::sleep_for(250ms);
    }
    EXPECT_GE(lowest, kHeroHealthStart - 2) << "the hero was hurt while god mode was on";
    // The cave's slot now names the hero: the rows that go through it reach him.
    EXPECT_EQ(run->set(kDemoCaveGold, "777")["ok"], true);
    EXPECT_TRUE(pollFor(2s, [&] { return game->heroU32(kHeroGoldOffset) == 777U; }));
    // A freeze keeps the gold it finds: written over through the chain, it is back at once.
    const nlohmann::json frozen = run->press(kDemoFreezeGold);
    EXPECT_EQ(frozen["row"]["active"], true) << frozen.dump();
    EXPECT_EQ(frozen["row"]["value"], "777") << frozen.dump();
    EXPECT_EQ(run->set(kDemoHeroGold, "5")["ok"], true);
    EXPECT_TRUE(pollFor(2s, [&] { return game->heroU32(kHeroGoldOffset) == 777U; })) << "the freeze let go";
    EXPECT_EQ(run->press(kDemoFreezeGold)["row"]["active"], false);
    EXPECT_EQ(run->set(kDemoHeroGold, "5")["ok"], true); // let go: the same write now stays
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(game->heroU32(kHeroGoldOffset), 5U);

    for (int cycle = 0; cycle < 200; ++cycle) {
        const nlohmann::json off = run->press(kDemoGodMode);
        const nlohmann::json in = run->press(kDemoGodMode);
        ASSERT_EQ(off["row"]["active"], false) << "cycle " << cycle << ": " << off.dump();
        ASSERT_EQ(in["row"]["active"], true) << "cycle " << cycle << ": " << in.dump();
    }
    const nlohmann::json off = run->press(kDemoGodMode);
    EXPECT_EQ(off["row"]["active"], false) << off.dump();
    EXPECT_EQ(siteBytes(), original());
    EXPECT_TRUE(run->process().running());
    EXPECT_TRUE(game->process().running());
    EXPECT_TRUE(pollFor(2s, [&] { return game->heroU32(kHeroHealthOffset).value_or(kHeroHealthStart) < kHeroHealthStart - 10; }))
        << "the hero is not hurt again";
}

TEST_F(CaveTest, ATrainerStartedAgainFindsItsOwnJumpIn) {
    startGame();
    startTrainer();
    const nlohmann::json on = run->press(kDemoGodMode);
    ASSERT_EQ(on["row"]["active"], true) << on.dump() << run->terminal();
    const std::vector<uint8_t> jump = siteBytes();
    ASSERT_NE(jump, original());
    run->process().kill(); // as if it crashed: the jump stays in
    run.reset();
    EXPECT_EQ(siteBytes(), jump);

    startTrainer();
    // The site holds this injection's own jump: taken as in, and the author's bytes go back at off.
    const nlohmann::json in = run->press(kDemoGodMode);
    EXPECT_EQ(in["row"]["active"], true) << in.dump() << run->terminal();
    EXPECT_GE(game->heroU32(kHeroHealthOffset).value_or(0), kHeroHealthStart - 2);
    const nlohmann::json off = run->press(kDemoGodMode);
    EXPECT_EQ(off["row"]["active"], false) << off.dump();
    EXPECT_EQ(siteBytes(), original());
}

} // namespace
} // namespace e2e
