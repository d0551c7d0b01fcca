// Packages made before address expressions, and new packages read as an
// older runtime reads them: both must load and work as they always did.
#include "demogame/DemoGameLayout.h"
#include "e2e/HeroTrainer.h"
#include "e2e/TrainerPackages.h"
#include "e2e/TrainerSession.h"
#include "model/PackageFormat.h"
#include "model/PackageWriter.h"
#include "model/TrainerExtension.h"
#include "trainer-pack/description/TrainerPackaging.h"

#include <algorithm>


namespace e2e {
namespace {

// `package` (a runtime of `runtimeBytes`, the archive and the trainer
// extension) with a directory that lists the archive alone: the extension's
// bytes are still there, but nothing names them any more.
std::vector<std::byte> withOnlyTheArchiveListed(const std::vector<std::byte>& package, size_t runtimeBytes,
                                                const std::vector<std::byte>& archive) {
    // Both names are needed although only one is listed again: the length of the old directory
    // depends on every record in it.
    const std::string_view names[] = {kArchiveEntryName, kTrainerExtensionEntryName};
    // The directory is a fixed tail plus, for each entry, a fixed part and the bytes of its name.
    // This sum must match what the packager wrote, or the cut below falls in the wrong place.
    auto directoryBytes = static_cast<size_t>(kPackageTailBytes);
    for (const std::string_view name : names) {
        directoryBytes += static_cast<size_t>(kPackageRecordFixedBytes) + name.size();
    }
    // Strictly greater: what remains beyond the runtime, the archive and the directory is the
    // extension, which must not be empty. These are EXPECTs because ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_GT(package.size(), runtimeBytes + archive.size() + directoryBytes);
    // The new record gives the archive's offset as `runtimeBytes`, so the archive has to begin
    // right where the runtime ends.
    EXPECT_TRUE(std::equal(archive.begin(), archive.end(), package.begin() + static_cast<ptrdiff_t>(runtimeBytes)));
    // Only the directory is cut off; the extension's bytes stay between the archive and the new
    // trailer.
    std::vector<std::byte> relisted(package.begin(), package.end() - static_cast<ptrdiff_t>(directoryBytes));
    const PackageEntry entry{std::string(kArchiveEntryName), static_cast<int32_t>(archive.size()),
                             static_cast<int32_t>(runtimeBytes)};
    PackageWriter::appendTrailer(relisted, std::span(&entry, 1));
    return relisted;
}

class OldPackagesTest : public TrainerSession {
protected:
    // The tests check for an empty result before they use the bytes, so an unreadable fixture
    // stops them early.
    static std::vector<std::byte> fixture(const char* name) {
        return readFileBytes(fixturesDirectory() / name);
    }
};

TEST_F(OldPackagesTest, AnArchiveBuiltBeforeExpressionsWorksUnchanged) {
    const std::vector<std::byte> archive = fixture("old-trainer.trn");
    ASSERT_FALSE(archive.empty()) << "cannot read the fixture";
    // A fatal failure inside a helper only leaves that helper. The ASSERT_NO_FATAL_FAILURE around
    // each step ends the test too, so later steps do not run against a trainer that never came up.
    ASSERT_NO_FATAL_FAILURE(packArchive(archive, "trainer.exe"));
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_NO_FATAL_FAILURE(startTrainer());
    ASSERT_NO_FATAL_FAILURE(passInfoBox());
    ASSERT_NO_FATAL_FAILURE(waitAttached());
    // The entry active from the archive is enforced; the one at an address that never reads is red.
    EXPECT_EQ(waitGameDword(demogame::kScratch, [](uint32_t v) { return v == 4242; }), 4242u);
    const auto shown = waitRows([](const std::vector<ListRow>& r) { return r[kRowUnreachable].image == kRedCross; });
    // The size is asserted before the rows are indexed below.
    ASSERT_EQ(shown.size(), static_cast<size_t>(kRowCount));
    EXPECT_EQ(shown[kRowMoney].name, "Деньги");
    EXPECT_EQ(shown[kRowStock].state, kActive);
    EXPECT_EQ(shown[kRowUnreachable].image, kRedCross);

    // The row is selected first, then the value typed, then the button pressed: the value is meant
    // for the selected row. The game is another process, so the result is polled for.
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowMoney));
    ASSERT_NO_FATAL_FAILURE(typeValue("123456"));
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    EXPECT_EQ(waitGameDword(demogame::kMoney, [](uint32_t v) { return v == 123456; }), 123456u);
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowLives));
    ASSERT_NO_FATAL_FAILURE(typeValue("42"));
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    EXPECT_EQ(waitGameDword(demogame::kPlayerLives, [](uint32_t v) { return v == 42; }), 42u)
        << "the 32-bit indirect entry writes through its pointer as before";
}

TEST_F(OldPackagesTest, TodaysToolBuildsTheSameArchiveFromTheOldDescription) {
    const std::vector<std::byte> json = fixture("old-trainer.json");
    ASSERT_FALSE(json.empty());
    std::string error;
    const std::vector<std::byte> rebuilt =
        archiveFor(std::string_view(reinterpret_cast<const char*>(json.data()), json.size()), error);
    ASSERT_FALSE(rebuilt.empty()) << error;
    // `rebuilt` is known not to be empty here, so an unreadable fixture fails this comparison
    // instead of matching it. The archives must agree byte for byte.
    EXPECT_EQ(rebuilt, fixture("old-trainer.trn"));
}

TEST_F(OldPackagesTest, ANewPackageWithoutItsExtensionShowsItsRowsAndKeepsExpressionEntriesUnreachable) {
    std::string error;
    // The package and the bare archive come from the same description, which lets
    // withOnlyTheArchiveListed check that the one holds the other.
    const std::vector<std::byte> package = packagedTrainer(runtime_, heroTrainerDescription(), error);
    const std::vector<std::byte> archive = archiveFor(heroTrainerDescription(), error);
    ASSERT_FALSE(package.empty() || archive.empty()) << error;
    ASSERT_TRUE(writeFileBytes(folderPath("trainer.exe"), withOnlyTheArchiveListed(package, runtime_.size(), archive)));
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_NO_FATAL_FAILURE(startTrainer());
    ASSERT_NO_FATAL_FAILURE(passInfoBox());
    const std::string found = waitTitle(foundTitlePrefix());
    ASSERT_TRUE(found.starts_with(foundTitlePrefix())) << found;

    // Without the extension every expression entry has address 0, which never reads.
    const auto shown = waitRows([](const std::vector<ListRow>& r) {
        return r.size() == kHeroRowCount && r[kHeroRowMoney].image == kGreenTick;
    });
    // Checked again because the wait can end without its condition being met, and the loop below
    // indexes every row.
    ASSERT_EQ(shown.size(), static_cast<size_t>(kHeroRowCount));
    EXPECT_EQ(shown[kHeroRowGold].name, "Золото героя");
    for (int row = 0; row < kHeroRowCount; ++row) {
        // The money row alone is green, as its address is in the archive itself; the other rows
        // depend on the extension.
        EXPECT_EQ(shown[row].image, row == kHeroRowMoney ? kGreenTick : kRedCross) << "row " << row;
    }

    // The hero's address is read straight from the game, since the trainer cannot work it out
    // without the extension.
    const uint64_t hero = gameQword(demogame::kHeroAddress);
    // Gold is tried before money on purpose. That gold stays unchanged cannot be waited for, but
    // the money write can, and it comes after the gold attempt; once 654321 has arrived, gold is
    // read once and must still have its starting value.
    ASSERT_NO_FATAL_FAILURE(selectRow(kHeroRowGold));
    ASSERT_NO_FATAL_FAILURE(typeValue("777"));
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    ASSERT_NO_FATAL_FAILURE(selectRow(kHeroRowMoney));
    ASSERT_NO_FATAL_FAILURE(typeValue("654321"));
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    EXPECT_EQ(waitGameDword(demogame::kMoney, [](uint32_t v) { return v == 654321; }), 654321u);
    EXPECT_EQ(gameDword(hero + demogame::kHeroGoldOffset), demogame::kHeroGoldStart);
    // Setting a value on an unreachable row must not bring up a message box either.
    EXPECT_FALSE(findBox(trainer_.id()).has_value());
}

} // namespace
} // namespace e2e
