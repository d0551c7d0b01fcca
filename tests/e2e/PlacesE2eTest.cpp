// Places the trainer can trust, against the demo game: a patch goes back where
// it was made, in the process it was made in, and a module that has gone is
// written no more, until it is back at its new base.
#include "demogame/DemoGameLayout.h"
#include "e2e/HeroSession.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace e2e {
namespace {

using PlacesTest = HeroSession;

// The serial the game gives the hero object it makes after `moves` moves.
uint32_t serialOf(DWORD processId, uint32_t moves) { return static_cast<uint32_t>(processId) << 12 | (moves + 1); }

TEST_F(PlacesTest, ASwapOnAChainGivesEachObjectItsOwnBytesBackWhenTheGameMovesIt) {
    ASSERT_NO_FATAL_FAILURE(openHeroTrainer());
    ASSERT_TRUE(waitImages({kHeroRowSerial}, kGreenTick));
    const uint64_t first = hero();
    ASSERT_EQ(gameDword(first + demogame::kHeroSerialOffset), serialOf(game_.id(), 0));

    ASSERT_NO_FATAL_FAILURE(clickRow(kHeroRowSerial));
    ASSERT_EQ(waitState(kHeroRowSerial, kActive), kActive);
    ASSERT_EQ(gameDword(first + demogame::kHeroSerialOffset), kSerialPatch);

    // The game makes a new object with a serial of its own; the pass patches it there too.
    ASSERT_NO_FATAL_FAILURE(pressGameKey(demogame::kKeyMoveHero));
    ASSERT_EQ(waitGameDword(demogame::kHeroMoves, [](uint32_t v) { return v == 1; }), 1u);
    const uint64_t second = hero();
    ASSERT_NE(second, first);
    ASSERT_EQ(waitGameDword(second + demogame::kHeroSerialOffset, [](uint32_t v) { return v == kSerialPatch; }),
              kSerialPatch);

    ASSERT_NO_FATAL_FAILURE(clickRow(kHeroRowSerial));
    ASSERT_EQ(waitState(kHeroRowSerial, ""), "");
    EXPECT_EQ(gameDword(second + demogame::kHeroSerialOffset), serialOf(game_.id(), 1))
        << "the new object gets its own bytes back, not the first object's";
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(gameDword(second + demogame::kHeroSerialOffset), serialOf(game_.id(), 1)) << "nothing writes it again";
}

TEST_F(PlacesTest, ASwapLeftOnAcrossAGameRestartLeavesTheNewProcessItsOwnBytes) {
    ASSERT_NO_FATAL_FAILURE(openHeroTrainer());
    ASSERT_TRUE(waitImages({kHeroRowSerial}, kGreenTick));
    ASSERT_NO_FATAL_FAILURE(clickRow(kHeroRowSerial));
    ASSERT_EQ(waitState(kHeroRowSerial, kActive), kActive);
    ASSERT_EQ(gameDword(hero() + demogame::kHeroSerialOffset), kSerialPatch);

    ASSERT_NO_FATAL_FAILURE(restartGame());
    const uint64_t object = pollFor(kPatience, [&] { return hero(); });
    ASSERT_NE(object, 0u);
    ASSERT_EQ(waitGameDword(object + demogame::kHeroSerialOffset, [](uint32_t v) { return v == kSerialPatch; }),
              kSerialPatch)
        << "the entry left on patches the new process";
    EXPECT_EQ(rows()[kHeroRowSerial].state, kActive);

    ASSERT_NO_FATAL_FAILURE(clickRow(kHeroRowSerial));
    ASSERT_EQ(waitState(kHeroRowSerial, ""), "");
    EXPECT_EQ(gameDword(object + demogame::kHeroSerialOffset), serialOf(game_.id(), 0))
        << "the new process gets its own bytes back, not the first process's";
}

TEST_F(PlacesTest, AModuleUnloadedIsRedAndWrittenNoMoreThenFollowedToItsNewBase) {
    ASSERT_NO_FATAL_FAILURE(openHeroTrainer());
    ASSERT_TRUE(waitImages({kHeroRowKeepBank}, kGreenTick));
    const uint64_t oldBase = gameQword(demogame::kBankBase);
    ASSERT_NE(oldBase, 0u);
    ASSERT_NO_FATAL_FAILURE(clickRow(kHeroRowKeepBank));
    ASSERT_EQ(waitGameDword(oldBase + demogame::kBankBalanceOffset, [](uint32_t v) { return v == 777; }), 777u);

    // Unloaded: a trap block of CC bytes takes its old range.
    ASSERT_NO_FATAL_FAILURE(pressGameKey(demogame::kKeyUnloadBank));
    ASSERT_EQ(pollFor(kPatience, [&] { return gameQword(demogame::kBankTrap); }), oldBase);
    const uint32_t trapSize = gameDword(demogame::kBankTrapSize);
    ASSERT_GT(trapSize, demogame::kBankBalanceOffset);
    const std::vector<uint8_t> trap(trapSize, demogame::kTrapByte);
    EXPECT_TRUE(waitImages({kHeroRowKeepBank}, kRedCross)) << "red while the module is gone";
    std::this_thread::sleep_for(1500ms); // several enforcement passes
    EXPECT_EQ(gameBytes(oldBase, trapSize), trap) << "something was written into the module's old range";
    EXPECT_EQ(rows()[kHeroRowKeepBank].state, kActive);

    // Loaded again, elsewhere: the row follows it.
    ASSERT_NO_FATAL_FAILURE(pressGameKey(demogame::kKeyLoadBank));
    const uint64_t newBase = pollFor(kPatience, [&] { return gameQword(demogame::kBankBase); });
    ASSERT_NE(newBase, 0u);
    ASSERT_NE(newBase, oldBase);
    EXPECT_TRUE(waitImages({kHeroRowKeepBank}, kGreenTick)) << "green at the new base";
    EXPECT_EQ(waitGameDword(newBase + demogame::kBankBalanceOffset, [](uint32_t v) { return v == 777; }), 777u);
    EXPECT_EQ(gameBytes(oldBase, trapSize), trap);
}

TEST_F(PlacesTest, ATrainerStartedAgainFindsTheCodeItsPatchIsIn) {
    ASSERT_NO_FATAL_FAILURE(openHeroTrainer());
    ASSERT_TRUE(waitImages({kHeroRowNoDrain}, kGreenTick));
    ASSERT_NO_FATAL_FAILURE(clickRow(kHeroRowNoDrain));
    ASSERT_EQ(waitState(kHeroRowNoDrain, kActive), kActive);
    const uint64_t sub = gameQword(demogame::kDrainCodeAddress) + demogame::kDrainSubOffset;
    const std::vector<uint8_t> nops(demogame::kDrainSubSize, demogame::kNop);
    ASSERT_EQ(gameBytes(sub, demogame::kDrainSubSize), nops);

    // The player closes the trainer with the patch in, and starts it again.
    trainer_.terminate();
    ASSERT_NO_FATAL_FAILURE(startTrainer());
    ASSERT_NO_FATAL_FAILURE(passInfoBox());
    EXPECT_TRUE(waitImages({kHeroRowNoDrain}, kGreenTick)) << "the pattern finds the code with the patch in";
    EXPECT_EQ(gameBytes(sub, demogame::kDrainSubSize), nops);
}

} // namespace
} // namespace e2e
