// The demo game's cheat table with assembler scripts (examples/demo-cave-table.CT),
// imported and built as an author does, against the game: the god-mode cave
// its script became, the rows read through the hero pointer the cave captures,
// the frozen row on it, and the byte patch of the drain code.
#include "demogame/DemoGameLayout.h"
#include "e2e/E2ePaths.h"
#include "e2e/HeroSession.h"
#include "e2e/TrainerPackages.h"
#include "trainer-pack/table/CheatTable.h"
#include "trainer-pack/import/TableImport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace e2e {
namespace {

using namespace demogame;

// The rows the table gives, in its order.
enum TableRow : int { kTableGodMode, kTableGold, kTableEnergy, kTableNoDrain, kTableRowCount };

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
        ASSERT_TRUE(waitImages({kTableGodMode, kTableNoDrain}, kGreenTick)) << "both scripts' places are found";
    }
    void switchRow(int row, std::string_view state) {
        ASSERT_NO_FATAL_FAILURE(clickRow(row));
        ASSERT_EQ(waitState(row, state), state);
    }
    [[nodiscard]] static bool full(uint32_t health) { return health + 1 >= kHeroHealthStart; }
    [[nodiscard]] uint64_t hurtSite() const { return gameQword(kHurtCodeAddress) + kHurtSiteOffset; }
    [[nodiscard]] uint64_t drainSite() const { return gameQword(kDrainCodeAddress) + kDrainSubOffset; }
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

} // namespace e2e
