// The demo game's cheat table with assembler scripts (examples/demo-cave-table.CT),
// imported and built as an author does, against the game: the god-mode cave
// its script became (over an anonymous label), the rows read through the hero
// pointer the cave captures, the frozen row on it, the byte patch of the drain
// code, the cave whose copy of the potion code's relative jump goes where the
// game's went, and the door key, a bit of the world's flags.
#include "demogame/DemoGameLayout.h"
#include "e2e/E2ePaths.h"
#include "e2e/HeroSession.h"
#include "e2e/TrainerPackages.h"
#include "trainer-pack/table/CheatTable.h"
#include "trainer-pack/import/TableImport.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

namespace e2e {
namespace {

using namespace demogame;

// The rows the table gives, in its order.
enum TableRow : int {
    kTableGodMode,
    kTableGold,
    kTablePotions,
    kTableEnergy,
    kTableNoDrain,
    kTableEndlessPotions,
    kTableDoorKey,
    kTableRowCount
};

const std::wstring kFight = L"--fight";

class ImportedTableTest : public HeroSession {
protected:
    void open() {
        const auto bytes = readFileBytes(examplesDirectory() / "demo-cave-table.CT");
        ASSERT_FALSE(bytes.empty());
        // The tests run a copy of the game under another name: the table's scans name that module.
        std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        for (size_t at = text.find("demogame.exe"); at != std::string::npos; at = text.find("demogame.exe", at)) {
            text.replace(at, std::string_view("demogame.exe").size(), kGameName);
        }
        const auto table = readCheatTable(text);
        ASSERT_TRUE(std::holds_alternative<CheatTable>(table)) << std::get<std::string>(table);
        TableImport imported = importCheatTable(std::get<CheatTable>(table), "demo-cave-table");
        ASSERT_TRUE(imported.notes.empty()) << imported.notes.front();
        ASSERT_EQ(imported.entries, static_cast<size_t>(kTableRowCount));
        ASSERT_EQ(imported.description["info"]["targetProgram"], std::string(kGameName));
        imported.description["info"]["trainerTitle"] = std::string(kTitle); // as the author fills it in
        ASSERT_NO_FATAL_FAILURE(
            openTrainerFor(descriptionFileText(imported, "demo-cave-table.CT"), kTableRowCount, kFight));
        ASSERT_TRUE(waitImages({kTableGodMode, kTableNoDrain, kTableEndlessPotions}, kGreenTick))
            << "the scripts' places are found";
    }
    void switchRow(int row, std::string_view state) {
        ASSERT_NO_FATAL_FAILURE(clickRow(row));
        ASSERT_EQ(waitState(row, state), state);
    }
    [[nodiscard]] static bool full(uint32_t health) { return health + 1 >= kHeroHealthStart; }
    [[nodiscard]] uint64_t hurtSite() const { return gameQword(kHurtCodeAddress) + kHurtSiteOffset; }
    [[nodiscard]] uint64_t drainSite() const { return gameQword(kDrainCodeAddress) + kDrainSubOffset; }
    [[nodiscard]] uint64_t drinkSite() const { return gameQword(kDrinkCodeAddress) + kDrinkSiteOffset; }
    [[nodiscard]] uint32_t potions() const { return gameDword(hero() + kHeroPotionsOffset); }
    [[nodiscard]] uint8_t flags() const { return gameBytes(gameQword(kWorldAddress) + kWorldFlagsOffset, 1)[0]; }
};

} // namespace

TEST_F(ImportedTableTest, TheCaveKeepsTheHeroAliveAndItsRowsReadThroughThePointerItCaptures) {
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(waitImages({kTableGold, kTableEnergy}, kRedCross)) << "no cave, no hero pointer";
    ASSERT_NO_FATAL_FAILURE(switchRow(kTableGodMode, kActive));
    EXPECT_EQ(gameBytes(hurtSite(), 1)[0], 0xE9) << "a jump to the cave";
    ASSERT_TRUE(full(waitGameDword(hero() + kHeroHealthOffset, [](uint32_t v) { return full(v); })));
    const auto kept = sampleHeroHealth(1500ms);
    EXPECT_TRUE(std::ranges::all_of(kept, [](uint32_t v) { return full(v); }));

    ASSERT_TRUE(waitImages({kTableGold, kTableEnergy}, kGreenTick)) << "the cave has filled heroptr";
    ASSERT_NO_FATAL_FAILURE(setRow(kTableGold, "99999"));
    EXPECT_EQ(waitGameDword(hero() + kHeroGoldOffset, [](uint32_t v) { return v == 99999; }), 99999u);
    // The frozen row keeps the energy the hero has when it is switched on.
    ASSERT_NO_FATAL_FAILURE(switchRow(kTableEnergy, kActive));
    EXPECT_EQ(gameFloat(hero() + kHeroEnergyOffset), kHeroEnergyStart);

    ASSERT_NO_FATAL_FAILURE(switchRow(kTableGodMode, ""));
    EXPECT_EQ(gameBytes(hurtSite(), kHurtSiteSize), std::vector<uint8_t>(std::begin(kHurtSite), std::end(kHurtSite)));
    const auto after = sampleHeroHealth(800ms);
    EXPECT_LT(after.back(), after.front()) << "the game hurts the hero again";
    EXPECT_TRUE(game_.running());
}

TEST_F(ImportedTableTest, TheBytePatchTakesTheDrainOutAndPutsItBack) {
    ASSERT_NO_FATAL_FAILURE(open());
    const std::vector<uint8_t> original(std::begin(kDrainSub), std::end(kDrainSub));
    ASSERT_EQ(gameBytes(drainSite(), kDrainSubSize), original);
    ASSERT_NO_FATAL_FAILURE(switchRow(kTableNoDrain, kActive));
    EXPECT_EQ(gameBytes(drainSite(), kDrainSubSize), (std::vector<uint8_t>{0x90, 0x90, 0x90}));
    ASSERT_NO_FATAL_FAILURE(switchRow(kTableNoDrain, ""));
    EXPECT_EQ(gameBytes(drainSite(), kDrainSubSize), original);
    EXPECT_TRUE(game_.running());
}

TEST_F(ImportedTableTest, TheCopiedJumpGoesWhereTheGamesWentAndThePotionsLast) {
    ASSERT_NO_FATAL_FAILURE(open());
    const uint32_t before = potions();
    EXPECT_LE(waitGameDword(hero() + kHeroPotionsOffset, [&](uint32_t v) { return v + 3 <= before; }) + 3, before)
        << "the hero drinks at every blow";
    // The potions' row reads through the hero pointer that god mode's cave fills.
    ASSERT_NO_FATAL_FAILURE(switchRow(kTableGodMode, kActive));
    ASSERT_TRUE(waitImages({kTablePotions}, kGreenTick));
    ASSERT_NO_FATAL_FAILURE(switchRow(kTableEndlessPotions, kActive));
    EXPECT_EQ(gameBytes(drinkSite(), 1)[0], 0xE9) << "a jump to the cave";
    const uint32_t kept = potions();
    std::this_thread::sleep_for(800ms); // some eight blows
    EXPECT_EQ(potions(), kept) << "the cave goes past the drink";
    // No potions at all: the copied jump is taken, to the game's own ret.
    ASSERT_NO_FATAL_FAILURE(setRow(kTablePotions, "0"));
    EXPECT_EQ(waitGameDword(hero() + kHeroPotionsOffset, [](uint32_t v) { return v == 0; }), 0u);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(potions(), 0u);
    EXPECT_TRUE(game_.running());

    ASSERT_NO_FATAL_FAILURE(switchRow(kTableEndlessPotions, ""));
    EXPECT_EQ(gameBytes(drinkSite(), kDrinkSiteSize), std::vector<uint8_t>(std::begin(kDrinkSite), std::end(kDrinkSite)));
    ASSERT_NO_FATAL_FAILURE(setRow(kTablePotions, "100"));
    EXPECT_LT(waitGameDword(hero() + kHeroPotionsOffset, [](uint32_t v) { return v < 100; }), 100u)
        << "the game drinks again";
}

TEST_F(ImportedTableTest, TheDoorKeyIsOneBitOfTheWorldsFlags) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(flags() >> kFlagKeyBit & 1, 0);
    ASSERT_NO_FATAL_FAILURE(setRow(kTableDoorKey, "1"));
    const auto keyed = [&] { return (flags() >> kFlagKeyBit & 1) != 0; };
    for (int i = 0; i < 50 && !keyed(); ++i) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(keyed());
    EXPECT_EQ(flags() >> kFlagMapBit & 1, 1) << "the other bits stay as the game has them";
    const uint8_t first = flags();
    bool flipped = false;
    for (int i = 0; i < 20 && !flipped; ++i) {
        std::this_thread::sleep_for(30ms);
        flipped = ((flags() ^ first) >> kHeartbeatBit & 1) != 0;
    }
    EXPECT_TRUE(flipped) << "the game still flips its heartbeat";
    EXPECT_TRUE(keyed());
}

} // namespace e2e
