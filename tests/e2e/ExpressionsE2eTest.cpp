// Entries whose places are address expressions, against the demo game's hero:
// pointer chains above 4 GiB that move, a byte pattern in the code, the game's
// own module and one that never loads.
#include "demogame/DemoGameLayout.h"
#include "e2e/HeroSession.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace e2e {
namespace {

constexpr uint64_t kFourGiB = uint64_t{1} << 32;

using ExpressionsTest = HeroSession;

TEST_F(ExpressionsTest, SetValueWritesThroughPointerChainsAboveFourGiB) {
    ASSERT_NO_FATAL_FAILURE(openHeroTrainer());
    const uint64_t world = gameQword(demogame::kWorldAddress);
    const uint64_t heroBefore = hero();
    const uint64_t bag = gameQword(demogame::kBagAddress);
    ASSERT_GE(world, kFourGiB);
    ASSERT_GE(heroBefore, kFourGiB);
    ASSERT_GE(bag, kFourGiB);
    ASSERT_TRUE(waitImages({kHeroRowHealth, kHeroRowGold, kHeroRowGems, kHeroRowMoney}, kGreenTick));

    ASSERT_NO_FATAL_FAILURE(setRow(kHeroRowGold, "123456"));
    EXPECT_EQ(waitGameDword(heroBefore + demogame::kHeroGoldOffset, [](uint32_t v) { return v == 123456; }), 123456u);
    ASSERT_NO_FATAL_FAILURE(setRow(kHeroRowGems, "H2A"));
    EXPECT_EQ(waitGameDword(bag + demogame::kBagGemsOffset, [](uint32_t v) { return v == 42; }), 42u);

    // The chain is read, never written; what lies beside the values stays.
    EXPECT_EQ(gameQword(world + demogame::kWorldHeroOffset), heroBefore);
    EXPECT_EQ(gameQword(heroBefore + demogame::kHeroBagOffset), bag);
    EXPECT_EQ(gameFloat(heroBefore + demogame::kHeroEnergyOffset), demogame::kHeroEnergyStart);
    EXPECT_EQ(gameDword(demogame::kMoney), demogame::kMoneyStart);
    EXPECT_EQ(hero(), heroBefore);
}

TEST_F(ExpressionsTest, ToggleFollowsTheHeroWhenItsObjectMoves) {
    ASSERT_NO_FATAL_FAILURE(openHeroTrainer());
    ASSERT_TRUE(waitImages({kHeroRowHealth}, kGreenTick));
    ASSERT_NO_FATAL_FAILURE(clickRow(kHeroRowHealth));
    EXPECT_EQ(waitState(kHeroRowHealth, kActive), kActive);
    const uint64_t first = hero();
    ASSERT_GE(waitGameDword(first + demogame::kHeroHealthOffset, [](uint32_t v) { return v >= 990; }), 990u);

    ASSERT_NO_FATAL_FAILURE(pressGameKey(demogame::kKeyMoveHero));
    ASSERT_EQ(waitGameDword(demogame::kHeroMoves, [](uint32_t v) { return v == 1; }), 1u);
    const uint64_t second = hero();
    ASSERT_NE(second, first);
    ASSERT_GE(second, kFourGiB);
    // The game copied the value; a hit the game takes must be undone at the new place.
    const uint32_t hit = 500;
    ASSERT_TRUE(WriteProcessMemory(game_.handle(), reinterpret_cast<void*>(second + demogame::kHeroHealthOffset), &hit,
                                   sizeof hit, nullptr));
    EXPECT_GE(waitGameDword(second + demogame::kHeroHealthOffset, [](uint32_t v) { return v >= 990; }), 990u);
    // Ten points a second drain away, more than two seconds of it without the trainer.
    for (const uint32_t health : sampleHeroHealth(2500ms)) {
        EXPECT_GE(health, 985u);
        EXPECT_LE(health, 999u);
    }
    const auto shown = rows();
    ASSERT_EQ(shown.size(), static_cast<size_t>(kHeroRowCount));
    EXPECT_EQ(shown[kHeroRowHealth].image, kGreenTick);
    EXPECT_EQ(shown[kHeroRowHealth].state, kActive);

    ASSERT_NO_FATAL_FAILURE(clickRow(kHeroRowHealth));
    EXPECT_EQ(waitState(kHeroRowHealth, ""), "");
    EXPECT_LT(waitGameDword(second + demogame::kHeroHealthOffset, [](uint32_t v) { return v < 985; }), 985u)
        << "the hero's health drains again once the entry is off";
}

TEST_F(ExpressionsTest, PatternSwapStopsTheDrainCodeAndPutsItBack) {
    ASSERT_NO_FATAL_FAILURE(openHeroTrainer());
    const uint64_t sub = gameQword(demogame::kDrainCodeAddress) + demogame::kDrainSubOffset;
    const std::vector<uint8_t> original(std::begin(demogame::kDrainSub), std::end(demogame::kDrainSub));
    const std::vector<uint8_t> nops(demogame::kDrainSubSize, demogame::kNop);
    ASSERT_EQ(gameBytes(sub, demogame::kDrainSubSize), original);
    ASSERT_TRUE(waitImages({kHeroRowNoDrain}, kGreenTick));

    ASSERT_NO_FATAL_FAILURE(clickRow(kHeroRowNoDrain));
    EXPECT_EQ(waitState(kHeroRowNoDrain, kActive), kActive);
    EXPECT_EQ(gameBytes(sub, demogame::kDrainSubSize), nops);
    std::this_thread::sleep_for(200ms); // a tick that was running when the patch went in has ended
    const auto still = sampleHeroHealth(800ms);
    EXPECT_EQ(std::ranges::count(still, still.front()), std::ssize(still))
        << "the hero's health drains with the code patched out";

    ASSERT_NO_FATAL_FAILURE(clickRow(kHeroRowNoDrain));
    EXPECT_EQ(waitState(kHeroRowNoDrain, ""), "");
    EXPECT_EQ(gameBytes(sub, demogame::kDrainSubSize), original);
    // A drop from one sample to the next (at 0 the health starts over, which is a rise).
    const auto draining = sampleHeroHealth(800ms);
    EXPECT_NE(std::ranges::adjacent_find(draining, std::greater<>()), draining.end())
        << "the restored code drains again";
}

TEST_F(ExpressionsTest, EntriesOnAModuleNotLoadedAreUnreachableUntilItLoads) {
    ASSERT_NO_FATAL_FAILURE(openHeroTrainer(L"--bank-later"));
    ASSERT_EQ(gameQword(demogame::kBankBase), 0u);
    ASSERT_TRUE(waitImages({kHeroRowGold, kHeroRowMoney}, kGreenTick));
    ASSERT_TRUE(waitImages({kHeroRowBank, kHeroRowAbsent}, kRedCross));

    // Were the module's base taken as 0, this would land in the scratch bytes.
    ASSERT_NO_FATAL_FAILURE(setRow(kHeroRowAbsent, "777"));
    ASSERT_NO_FATAL_FAILURE(setRow(kHeroRowBank, "4242"));
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(findBox(trainer_.id()).has_value()) << "an unreachable place shows no message";
    EXPECT_EQ(gameDword(demogame::kScratch), 0u);
    EXPECT_EQ(rows()[kHeroRowAbsent].image, kRedCross);

    ASSERT_NO_FATAL_FAILURE(pressGameKey(demogame::kKeyLoadBank));
    const uint64_t bank = pollFor(kPatience, [&] { return gameQword(demogame::kBankBase); });
    ASSERT_NE(bank, 0u) << "the game did not load its module";
    EXPECT_EQ(gameDword(bank + demogame::kBankBalanceOffset), demogame::kBankBalanceStart)
        << "nothing was written into the module before it loaded";
    EXPECT_TRUE(waitImages({kHeroRowBank}, kGreenTick)) << "the entry turns green once its module is there";
    ASSERT_NO_FATAL_FAILURE(setRow(kHeroRowBank, "4242"));
    EXPECT_EQ(waitGameDword(bank + demogame::kBankBalanceOffset, [](uint32_t v) { return v == 4242; }), 4242u);
    EXPECT_EQ(rows()[kHeroRowAbsent].image, kRedCross);
    EXPECT_EQ(gameDword(demogame::kScratch), 0u);
}

} // namespace
} // namespace e2e
