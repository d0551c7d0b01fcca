// What trainer-run does to the game: every place resolved where the Windows
// runtime resolves it, values, freezes and chains followed as the hero moves.
#include "e2e/linux/RunE2e.h"

#include "demogame/DemoGameLayout.h"

#include <set>
#include <thread>

namespace e2e {
namespace {

using namespace demogame;

class ValuesTest : public RunE2eTest {
protected:
    void startBoth(const std::vector<std::string>& gameArguments) {
        std::string error;
        game = WineGame::start(folder, gameName, gameArguments, error);
        ASSERT_TRUE(game) << error;
        ASSERT_TRUE(game->ready(kPatience)) << "the demo game did not start";
        const auto trainer = packDemoTrainer(folder, gameName, error);
        ASSERT_FALSE(trainer.empty()) << error;
        run = RunningTrainer::start(folder, trainer, {}, {}, error);
        ASSERT_TRUE(run) << error;
        ASSERT_EQ(run->attachedWithin(kPatience), static_cast<uint32_t>(game->id())) << run->terminal();
    }
    void expectDone(const nlohmann::json& answer) { EXPECT_EQ(answer["ok"], true) << answer.dump(); }

    std::optional<WineGame> game;
    std::optional<RunningTrainer> run;
};

TEST_F(ValuesTest, EveryPlaceResolvesWhereTheGameKeepsIt) {
    startBoth({"--frozen"});
    // The sensing pass reaches every place but those behind the cave's slot, which has not run.
    for (const int row : {kDemoHealth, kDemoMoney, kDemoLives, kDemoNoDrain, kDemoHeroHealth, kDemoHeroGold, kDemoGems,
                          kDemoHeroDrain, kDemoBank, kDemoGodMode}) {
        const nlohmann::json shown = run->rowOnceItHolds(row, [](const nlohmann::json& r) { return r["reachable"] == true; });
        EXPECT_EQ(shown["reachable"], true) << "row " << row << ": " << shown.dump();
    }
    EXPECT_EQ(run->rows()["rows"][kDemoCaveGold]["reachable"], false);

    // Each value lands where the game says it keeps it: fixed, through a pointer,
    // through chains of two and three pointers, and in the game's own module.
    expectDone(run->set(kDemoMoney, "123456"));
    EXPECT_EQ(game->u32(kMoney), 123456U);
    expectDone(run->set(kDemoLives, "77"));
    EXPECT_EQ(game->u32(kPlayerLives), 77U);
    expectDone(run->set(kDemoHeroGold, "4321"));
    EXPECT_EQ(game->heroU32(kHeroGoldOffset), 4321U);
    expectDone(run->set(kDemoGems, "65"));
    const auto bag = game->u64(kBagAddress);
    ASSERT_TRUE(bag);
    EXPECT_EQ(game->u32(*bag + kBagGemsOffset), 65U);
    expectDone(run->set(kDemoBank, "31337"));
    const auto bank = game->u64(kBankBase);
    ASSERT_TRUE(bank && *bank != 0);
    EXPECT_EQ(game->u32(*bank + kBankBalanceOffset), 31337U);
    EXPECT_EQ(run->rows()["rows"][kDemoBank]["value"], "31337");
}

TEST_F(ValuesTest, AFrozenValueStaysAndAChainFollowsTheHeroAsItMoves) {
    startBoth({"--move-every", "1"}); // health drains every 100 ms, the hero moves every second
    expectDone(run->press(kDemoHealth));
    expectDone(run->press(kDemoHeroHealth));
    const auto movesBefore = game->u32(kHeroMoves);
    ASSERT_TRUE(movesBefore);
    std::set<uint64_t> heroes; // where the hero object has been
    for (int look = 0; look < 20; ++look) {
        heroes.insert(game->u64(kHeroAddress).value_or(0)); // four seconds: the hero moves some four times
        std::this_thread::sleep_for(200ms);
        EXPECT_GE(game->u32(kHealth).value_or(0), 990U) << "look " << look;
        // A move copies the values into the new object, which the chain then reaches.
        EXPECT_GE(game->heroU32(kHeroHealthOffset).value_or(0), 990U) << "look " << look;
    }
    EXPECT_GE(game->u32(kHeroMoves).value_or(0), *movesBefore + 2);
    EXPECT_GE(heroes.size(), 2U);
    EXPECT_TRUE(pollFor(2s, [&] { return game->heroU32(kHeroHealthOffset).value_or(0) >= 990; }));
    // Off: the game drains them again.
    expectDone(run->press(kDemoHealth));
    EXPECT_TRUE(pollFor(kPatience, [&] { return game->u32(kHealth).value_or(999) < 980; }));
}

TEST_F(ValuesTest, ASwapInCodeGoesInAndComesOutByteForByte) {
    startBoth({});
    const auto tag = game->u64(kDrainCodeAddress);
    ASSERT_TRUE(tag);
    const uint64_t site = *tag + kDrainSubOffset;
    const std::vector<uint8_t> original(std::begin(kDrainSub), std::end(kDrainSub));
    ASSERT_EQ(game->bytes(site, kDrainSubSize), original);
    ASSERT_EQ(run->rowOnceItHolds(kDemoHeroDrain, [](const nlohmann::json& r) { return r["reachable"] == true; })["reachable"], true);

    expectDone(run->press(kDemoHeroDrain));
    EXPECT_EQ(game->bytes(site, kDrainSubSize), (std::vector<uint8_t>{kNop, kNop, kNop}));
    EXPECT_EQ(run->rows()["rows"][kDemoHeroDrain]["active"], true);
    const auto health = game->heroU32(kHeroHealthOffset);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(game->heroU32(kHeroHealthOffset), health); // the drain no longer runs

    expectDone(run->press(kDemoHeroDrain));
    EXPECT_EQ(game->bytes(site, kDrainSubSize), original);
    EXPECT_EQ(run->rows()["rows"][kDemoHeroDrain]["active"], false);
    EXPECT_TRUE(pollFor(2s, [&] { return game->heroU32(kHeroHealthOffset) != health; })); // draining again
}

} // namespace
} // namespace e2e
