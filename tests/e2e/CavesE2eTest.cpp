// Code caves against the demo game: a god-mode injection sent into the hurt
// code that the game runs every tick, rows on the hero pointer its cave
// captures, and a freeze row on them; on, off, a move and a restart. Memory
// alone that a hook reads and a row writes.
#include "demogame/DemoGameLayout.h"
#include "e2e/HeroSession.h"
#include "e2e/RemoteWindows.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <thread>
#include <vector>

namespace e2e {
namespace {

using namespace demogame;

// The values are row indexes and must follow the order in which caveTrainerDescription adds its
// entries. The last one is the row count that open() passes on.
enum CaveRow : int { kRowGodMode, kRowGold, kRowFreezeGold, kCaveRowCount };

const std::wstring kFight = L"--fight";
constexpr int kStatusLineId = 1007;

std::string caveTrainerDescription() {
    const std::string game(kGameName);
    nlohmann::json entries = nlohmann::json::array();
    entries.push_back(godModeEntry());
    entries.push_back({{"name", "Золото (hero)"}, {"address", "[hero]+" + hex(kHeroGoldOffset)},
                       {"valueType", "Dword"}, {"kind", "SetValue"}});
    entries.push_back({{"name", "Заморозить золото"}, {"address", "[hero]+" + hex(kHeroGoldOffset)},
                       {"valueType", "Dword"}, {"kind", "Freeze"}});
    const nlohmann::json description = {
        {"architecture", "x64"},
        {"info", {{"trainerTitle", std::string(kTitle)}, {"targetProgram", game}, {"trainerComment", "Вставки кода"}}},
        {"entries", std::move(entries)}};
    return description.dump(2);
}

class CavesTest : public HeroSession {
protected:
    void open() {
        ASSERT_NO_FATAL_FAILURE(openTrainerFor(caveTrainerDescription(), kCaveRowCount, kFight));
        ASSERT_TRUE(waitImages({kRowGodMode}, kGreenTick)) << "the site is found";
    }
    [[nodiscard]] uint64_t site() const { return gameQword(kHurtCodeAddress) + kHurtSiteOffset; }
    [[nodiscard]] std::vector<uint8_t> siteBytes() const { return gameBytes(site(), kHurtSiteSize); }
    [[nodiscard]] static std::vector<uint8_t> original() { return {std::begin(kHurtSite), std::end(kHurtSite)}; }
    // The health the cave keeps: full at every blow, less the drain's point after it.
    [[nodiscard]] static bool full(uint32_t health) { return health + 1 >= kHeroHealthStart; }
    void switchRow(int row, std::string_view state) {
        ASSERT_NO_FATAL_FAILURE(clickRow(row));
        ASSERT_EQ(waitState(row, state), state) << "status line: " << windowText(control(kStatusLineId));
    }
    void switchGodMode(std::string_view state) { switchRow(kRowGodMode, state); }
};

} // namespace

TEST_F(CavesTest, GodModeKeepsHealthFullWhileTheGameHurtsAndOffPutsTheCodeBackExactly) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(siteBytes(), original());
    // Shows that health really falls without the cave; otherwise full health later on would prove
    // nothing.
    const auto hurting = sampleHeroHealth(600ms);
    ASSERT_LT(hurting.back(), hurting.front()) << "the game hurts the hero";

    ASSERT_NO_FATAL_FAILURE(switchGodMode(kActive));
    // 0xE9 is the x86 near jump. Only this byte is compared, because the displacement after it
    // depends on where the cave was placed.
    EXPECT_EQ(siteBytes()[0], 0xE9) << "a jump to the cave";
    // Taken once the jump is in place, so the calls counted from here on run through the cave.
    const uint32_t callsBefore = gameDword(kHurtCalls);
    // Health is still low from the fight until the next blow refills it. Sampling before that
    // would fail the check that every sample is full.
    ASSERT_TRUE(full(waitGameDword(hero() + kHeroHealthOffset, [](uint32_t v) { return full(v); })));
    const auto kept = sampleHeroHealth(1500ms);
    EXPECT_TRUE(std::ranges::all_of(kept, [](uint32_t v) { return full(v); }));
    EXPECT_GE(gameDword(kHurtCalls), callsBefore + 10) << "the game's code kept running, through the cave";

    ASSERT_NO_FATAL_FAILURE(switchGodMode(""));
    EXPECT_EQ(siteBytes(), original());
    const auto after = sampleHeroHealth(800ms);
    EXPECT_LT(after.back(), after.front()) << "health drops again";
    EXPECT_TRUE(game_.running());
}

TEST_F(CavesTest, RowsOnTheCapturedPointerWriteIntoTheHeroAndFollowItWhenItMoves) {
    ASSERT_NO_FATAL_FAILURE(open());
    // The slot is filled by the cave alone, so while god mode is off the gold row has no address
    // to resolve.
    EXPECT_TRUE(waitImages({kRowGold}, kRedCross)) << "no cave, no hero pointer";
    ASSERT_NO_FATAL_FAILURE(switchGodMode(kActive));
    ASSERT_TRUE(waitImages({kRowGold}, kGreenTick)) << "the cave has run and filled its slot";
    ASSERT_NO_FATAL_FAILURE(setRow(kRowGold, "4242"));
    ASSERT_EQ(waitGameDword(hero() + kHeroGoldOffset, [](uint32_t v) { return v == 4242; }), 4242u);

    const uint64_t first = hero();
    ASSERT_NO_FATAL_FAILURE(pressGameKey(kKeyMoveHero));
    // The move counter is awaited before the pointer is read again, or hero() could still give the
    // old object.
    ASSERT_EQ(waitGameDword(kHeroMoves, [](uint32_t v) { return v == 1; }), 1u);
    const uint64_t moved = hero();
    ASSERT_NE(moved, first);
    // The next blow goes through the cave with the new object.
    std::this_thread::sleep_for(300ms);
    // The row's description has not changed, only the pointer in the slot. The value must
    // therefore arrive at the new address.
    ASSERT_NO_FATAL_FAILURE(setRow(kRowGold, "5151"));
    EXPECT_EQ(waitGameDword(moved + kHeroGoldOffset, [](uint32_t v) { return v == 5151; }), 5151u);

    // Frozen at 5151: what the player sets is taken back by the next pass.
    ASSERT_NO_FATAL_FAILURE(clickRow(kRowFreezeGold));
    ASSERT_EQ(waitState(kRowFreezeGold, kActive), kActive);
    ASSERT_NO_FATAL_FAILURE(setRow(kRowGold, "1"));
    EXPECT_EQ(waitGameDword(moved + kHeroGoldOffset, [](uint32_t v) { return v == 5151; }), 5151u);
    EXPECT_TRUE(game_.running());
}

TEST_F(CavesTest, AGameRestartedWithGodModeOnGetsItAgainAndOffRestoresTheNewProcess) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(switchGodMode(kActive));
    ASSERT_EQ(siteBytes()[0], 0xE9);

    // God mode is left on across the restart. The new process needs the same argument, so that its
    // hurt code runs and the cave can act.
    ASSERT_NO_FATAL_FAILURE(restartGame(kFight));
    // The new game has to publish the address of its hurt code first. While that reads 0, site()
    // would be just the offset and the reads below would go to a meaningless address.
    ASSERT_NE(pollFor(kPatience, [&] { return gameQword(kHurtCodeAddress); }), 0u);
    const auto injected = pollFor(kPatience, [&] { return siteBytes()[0] == 0xE9; });
    ASSERT_TRUE(injected) << "the pass injects the new process";
    EXPECT_EQ(rows()[kRowGodMode].state, kActive);
    ASSERT_TRUE(full(waitGameDword(hero() + kHeroHealthOffset, [](uint32_t v) { return full(v); })));

    ASSERT_NO_FATAL_FAILURE(switchGodMode(""));
    // Switching off must restore the process that runs now; site() already points into it.
    EXPECT_EQ(siteBytes(), original()) << "the new process's own bytes";
    EXPECT_TRUE(game_.running());
}

namespace {

enum MemoryRow : int { kRowKeep, kRowKeepValue, kRowHold, kMemoryRowCount };
constexpr uint32_t kKept = 321;

// Memory alone holds the health to keep; the hook at the hurt code sets the
// hero's health from it at every blow, naming its slot rip-relatively.
std::string memoryTrainerDescription() {
    const std::string game(kGameName);
    nlohmann::json entries = nlohmann::json::array();
    entries.push_back({{"name", "Запас здоровья"}, {"kind", "Injection"},
                       {"injection", {{"code", {"slot keep: dd " + std::to_string(kHeroHealthStart)}}}}});
    entries.push_back({{"name", "Сколько держать"}, {"address", "keep"}, {"valueType", "Dword"}, {"kind", "SetValue"}});
    entries.push_back(
        {{"name", "Держать здоровье"},
         {"kind", "Injection"},
         {"injection",
          {{"sites", {{{"address", "aob(" + game + ", " + kHurtPattern + ")+" + hex(kHurtSiteOffset)},
                       {"original", "83 69 08 02 8B 41 08"}}}},
           {"code", {"  mov eax, dword ptr [keep]", "  mov dword ptr [rcx+8], eax", "  jmp return"}}}}});
    const nlohmann::json description = {
        {"architecture", "x64"},
        {"info", {{"trainerTitle", std::string(kTitle)}, {"targetProgram", game}, {"trainerComment", "Память"}}},
        {"entries", std::move(entries)}};
    return description.dump(2);
}

} // namespace

// The hook cannot go in before the memory it names; with the memory on, what
// the player sets in its slot is the health the game keeps. Off, the memory
// stays for the hook still running, and the row on it is unreachable.
TEST_F(CavesTest, MemoryAloneIsWhatAHookReadsAndARowSetsAndOffLeavesTheMemoryBehind) {
    ASSERT_NO_FATAL_FAILURE(openTrainerFor(memoryTrainerDescription(), kMemoryRowCount, kFight));
    ASSERT_TRUE(waitImages({kRowKeepValue}, kRedCross)) << "no memory yet";
    ASSERT_NO_FATAL_FAILURE(clickRow(kRowHold));
    const bool refused = pollFor(kPatience, [&] { return windowText(control(kStatusLineId)).find("keep") != std::string::npos; });
    EXPECT_TRUE(refused) << "status line: " << windowText(control(kStatusLineId));
    EXPECT_EQ(rows()[kRowHold].state, "") << "the symbol it names has no address";
    EXPECT_EQ(siteBytes(), original());

    ASSERT_NO_FATAL_FAILURE(switchRow(kRowKeep, kActive));
    ASSERT_TRUE(waitImages({kRowKeepValue}, kGreenTick));
    ASSERT_NO_FATAL_FAILURE(setRow(kRowKeepValue, std::to_string(kKept)));
    ASSERT_NO_FATAL_FAILURE(switchRow(kRowHold, kActive));
    const auto kept = [](uint32_t v) { return v + 1 >= kKept && v <= kKept; };
    ASSERT_TRUE(kept(waitGameDword(hero() + kHeroHealthOffset, kept)));

    ASSERT_NO_FATAL_FAILURE(switchRow(kRowKeep, ""));
    EXPECT_TRUE(waitImages({kRowKeepValue}, kRedCross)) << "its values are unreachable while it is off";
    const auto still = sampleHeroHealth(800ms);
    EXPECT_TRUE(std::ranges::all_of(still, kept)) << "the hook still reads the memory, which stays";

    ASSERT_NO_FATAL_FAILURE(switchRow(kRowHold, ""));
    EXPECT_EQ(siteBytes(), original());
    EXPECT_TRUE(game_.running());
}

} // namespace e2e
