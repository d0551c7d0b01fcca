/*
 * Checks what an extension adds to a trainer loaded from an archive, and that a refused extension
 * leaves that trainer as it was. The fixture loads an archive of four records into one Trainer. A
 * test then either fills a TrainerExtension by hand and calls applyTrainerExtension, or stores
 * archive and JSON in a fake executable with package() and reads them back with loadFromPackage(),
 * in that order. Both ways change the same trainer, so the checks look at its places, backups, row
 * hotkeys and extended entries.
 */
#include "app/ExtensionSetup.h"

#include "fakes/ArchiveBuilder.h"
#include "fakes/FakeFileSystem.h"
#include "fakes/FakeWindows.h"
#include "model/ArchiveReader.h"
#include "model/CodePage.h"
#include "model/PackageReader.h"
#include "model/PackageWriter.h"
#include "model/Trainer.h"
#include "model/TrainerExtension.h"
#include "process/AddressPlaces.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// Two pointers in the braces select the vector's range constructor, so the result is a copy and
// does not depend on the text staying alive.
std::vector<std::byte> bytesOf(std::string_view text) {
    const auto* p = reinterpret_cast<const std::byte*>(text.data());
    return {p, p + text.size()};
}

// A trainer of: 1 Solo swap, 2 Head swap, 3 Member toggle, 4 Solo toggle.
class ExtensionSetupTest : public ::testing::Test {
protected:
    // Entries are numbered from 1 in record order. Rows count from 0 and pass over the Member, so
    // rows 0, 1 and 2 are entries 1, 2 and 4. The shared group number 5 ties C to its head B.
    ExtensionSetupTest() {
        files.module = "/game/trainer.exe";
        ArchiveBuilder a;
        a.records = {makeRecord(EntryKind::Swap, GroupRole::Solo, 0, "A"),
                     makeRecord(EntryKind::Swap, GroupRole::Head, 5, "B"),
                     makeRecord(EntryKind::Toggle, GroupRole::Member, 5, "C"),
                     makeRecord(EntryKind::Toggle, GroupRole::Solo, 0, "D")};
        // Kept in a member because package() stores the same bytes again as the first package
        // entry.
        archive = a.build();
        MemorySource source(archive);
        ArchiveReader reader(source, *codePage);
        // An expectation and not an assertion: GoogleTest's fatal assertions return from the
        // function, which a constructor does not allow.
        EXPECT_TRUE(trainer.loadArchive(reader));
    }

    // The running executable: the archive as entry 0, then the extension entries given.
    void package(std::vector<std::pair<std::string, std::string>> more) {
        PackageWriter writer(std::vector<std::byte>(32, std::byte{0x4D}));
        EXPECT_EQ(writer.add("archive", archive), PackageWriter::AddResult::Added);
        for (const auto& [name, text] : more) {
            EXPECT_EQ(writer.add(name, bytesOf(text)), PackageWriter::AddResult::Added);
        }
        // Stored under the path loadFromPackage() reads. A second call replaces the package, which
        // lets a test go through several of them.
        files.files[files.module] = writer.finish();
    }

    // Needs package() first. The extension found is applied to the fixture's own trainer, so its
    // effects are checked there and not in the returned value.
    ExtensionLoad loadFromPackage() {
        PackageReader reader(files, boxes);
        EXPECT_EQ(reader.readDirectory(files.module), PackageOk);
        return loadTrainerExtension(trainer, reader);
    }

    // Fills in both the text and its parsed form. A text that does not parse makes std::get throw,
    // so a slip in a test's address fails that test.
    static EntryExtension at(std::string_view text) {
        EntryExtension e;
        e.addressText = std::string(text);
        e.address = std::get<AddressExpression>(parseAddressExpression(text));
        return e;
    }

    std::unique_ptr<CodePage> codePage = codePageFor(1251);
    std::vector<std::byte> archive;
    FakeFileSystem files;
    FakeMessageBoxes boxes;
    Trainer trainer;
};

} // namespace

TEST_F(ExtensionSetupTest, ExpressionsBecomePlacesOfTheEntriesAndTheirBackupSlots) {
    TrainerExtension extension;
    extension.entries[2] = at("aob(game.exe, 90 C3)");
    extension.entries[3] = at("[game.exe+10]");
    // The first number counts the keys of the combination, two here; their codes follow.
    extension.entries[4].hotkey = HotkeyBinding{2, {0x1D, 0x3B}};
    ASSERT_EQ(applyTrainerExtension(trainer, extension), std::nullopt);

    ASSERT_NE(trainer.places, nullptr);
    EXPECT_EQ(trainer.places->size(), 2u);
    // Place 0 means that the entry has no expression. Real places count from 1 in entry order:
    // entry 2 gets 1, entry 3 gets 2, and expression() takes that same number.
    EXPECT_EQ(trainer.entries.at(1).place, 0u);
    EXPECT_EQ(trainer.entries.at(2).place, 1u);
    EXPECT_EQ(trainer.entries.at(3).place, 2u);
    EXPECT_EQ(formatAddressExpression(trainer.places->expression(2)), "[game.exe+10]");
    // Slot 1 belongs to entry 2 and slot 2 to its member, entry 3: each follows its entry.
    ASSERT_EQ(trainer.backups.size(), 3u);
    // Neither entry with an address owns slot 0, so it stays without a place.
    EXPECT_EQ(trainer.backups[0].place, 0u);
    EXPECT_EQ(trainer.backups[1].place, 1u);
    EXPECT_EQ(trainer.backups[2].place, 2u);
    // Rows: entries 1, 2 and 4.
    EXPECT_EQ(trainer.rowHotkeys[2], (HotkeyBinding{2, {0x1D, 0x3B}}));
    EXPECT_EQ(trainer.rowHotkeys[0].count, 0);
}

// A freeze entry's Toggle gets its place, and the extended kind that makes
// it read the game's value when switched on; a Swap its expected bytes.
TEST_F(ExtensionSetupTest, FreezeAndCheckedSwapEntriesGetTheirPlacesAndKinds) {
    TrainerExtension extension;
    extension.entries[4] = at("game.exe+40");
    extension.entries[4].kind = ExtensionKind::Freeze;
    extension.entries[1] = at("game.exe+50");
    // No kind is set for this entry, yet it becomes an extended Swap, as checked below.
    extension.entries[1].original = std::vector<uint8_t>{0x29, 0x47};
    ASSERT_EQ(applyTrainerExtension(trainer, extension), std::nullopt);
    // Entry 4 was filled in first, but entry 1 gets the lower number: places follow the entry
    // numbers, not the order of filling.
    EXPECT_EQ(trainer.entries.at(1).place, 1u);
    EXPECT_EQ(trainer.entries.at(4).place, 2u);
    ASSERT_NE(trainer.extendedOf(4), nullptr);
    EXPECT_EQ(trainer.extendedOf(4)->kind, ExtendedEntry::Kind::Freeze);
    ASSERT_NE(trainer.extendedOf(1), nullptr);
    EXPECT_EQ(trainer.extendedOf(1)->kind, ExtendedEntry::Kind::Swap);
    EXPECT_EQ(trainer.extendedOf(1)->original, (std::vector<uint8_t>{0x29, 0x47}));
    // An entry the extension does not mention has no extended record, so callers must expect null.
    EXPECT_EQ(trainer.extendedOf(2), nullptr);
}

// What the extension adds must stand on the harmless record an older runtime
// runs instead: an injection on an Inert entry at 0, a freeze on a Toggle at 0,
// original bytes on a Swap.
TEST_F(ExtensionSetupTest, AnAddedKindOnAnotherRecordIsRejected) {
    const auto injection = [] {
        EntryExtension e;
        Injection i;
        i.sites.emplace_back();
        e.injection = i;
        return e;
    };
    const auto freeze = [this] {
        EntryExtension e = at("game.exe+40");
        e.kind = ExtensionKind::Freeze;
        return e;
    };
    const auto original = [] {
        EntryExtension e;
        e.original = std::vector<uint8_t>{0x90};
        return e;
    };
    // Each case breaks one pairing: entry 4 is a Toggle, so it can take neither an injection nor
    // original bytes, and entry 1 is a Swap, so it cannot be a freeze.
    const std::tuple<uint32_t, EntryExtension, std::string_view> cases[] = {
        {4, injection(), "entry 4 is an injection, which needs an Inert entry"},
        {1, freeze(), "entry 1 is a freeze entry, which needs a Toggle entry"},
        {4, original(), "entry 4 has original bytes, but the archive's entry is no Swap"},
    };
    // The cases share one trainer. That works only because a refusal leaves nothing behind, which
    // the last two checks confirm in each round.
    for (const auto& [key, entry, problem] : cases) {
        TrainerExtension extension;
        extension.entries[key] = entry;
        const auto result = applyTrainerExtension(trainer, extension);
        ASSERT_TRUE(result.has_value()) << problem;
        EXPECT_NE(result->find(problem), std::string::npos) << *result;
        EXPECT_TRUE(trainer.extendedEntries.empty());
        EXPECT_EQ(trainer.places, nullptr);
    }
}

TEST_F(ExtensionSetupTest, AnExtensionThatDoesNotFitTheArchiveChangesNothing) {
    // The archive ends at entry 4, and entry 3 is a group member, which has no row to carry a
    // hotkey.
    const std::pair<uint32_t, std::string_view> cases[] = {{5, "entry 5 is not in the archive, which has 4 entries"},
                                                           {3, "entry 3 has a hotkey but no row"}};
    for (const auto& [key, problem] : cases) {
        TrainerExtension extension;
        // A sound address goes along with each bad entry. Its place must stay 0, so an extension
        // is taken whole or not at all.
        extension.entries[1] = at("game.exe+1");
        extension.entries[key].hotkey = HotkeyBinding{1, {0x3B}};
        const auto result = applyTrainerExtension(trainer, extension);
        ASSERT_TRUE(result.has_value()) << key;
        EXPECT_NE(result->find(problem), std::string::npos) << *result;
        EXPECT_EQ(trainer.places, nullptr);
        EXPECT_EQ(trainer.entries.at(1).place, 0u);
    }
}

// The extension is found by its name: another entry stands between it and the archive.
TEST_F(ExtensionSetupTest, IsReadFromItsPackageEntryWhereverItStands) {
    package({{"readme.txt", "not for the runtime"},
             {std::string(kTrainerExtensionEntryName),
              R"({"format": "trainer-ext", "version": 1, "entries": {"4": {"address": "game.exe+20"}}})"}});
    const ExtensionLoad load = loadFromPackage();
    EXPECT_EQ(load.outcome, ExtensionOutcome::Applied) << load.problem;
    // Place 1 although it is entry 4, because it is the only entry with an address.
    EXPECT_EQ(trainer.entries.at(4).place, 1u);
}

TEST_F(ExtensionSetupTest, APackageWithoutOneIsTheArchiveAlone) {
    package({});
    // Having no extension is an outcome of its own, apart from Rejected.
    EXPECT_EQ(loadFromPackage().outcome, ExtensionOutcome::Absent);
    EXPECT_EQ(trainer.places, nullptr);
}

TEST_F(ExtensionSetupTest, ADamagedOneIsRejectedWithItsReasonAndChangesNothing) {
    // The cases fail at different stages: the format version, the address syntax, the fit with the
    // archive, and the JSON itself. "[x.dll" has six characters, so the missing bracket is
    // reported at column 7.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"({"format": "trainer-ext", "version": 9})", "version 9"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {"address": "[x.dll"}}})", "column 7"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"9": {"address": "x.dll+1"}}})", "entry 9"},
        {"\x89PNG", "not valid JSON"},
    };
    for (const auto& [text, reason] : cases) {
        package({{std::string(kTrainerExtensionEntryName), std::string(text)}});
        const ExtensionLoad load = loadFromPackage();
        EXPECT_EQ(load.outcome, ExtensionOutcome::Rejected) << text;
        EXPECT_NE(load.problem.find(reason), std::string::npos) << load.problem;
        EXPECT_EQ(trainer.places, nullptr);
    }
}
