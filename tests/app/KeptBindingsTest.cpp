#include "app/KeptBindings.h"

#include "fakes/ArchiveBuilder.h"
#include "fakes/FakeFileSystem.h"
#include "model/ArchiveReader.h"
#include "model/CodePage.h"
#include "model/SystemPaths.h"
#include "model/Trainer.h"
#include "model/WholeFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr HotkeyBinding kCtrlF1{2, {0x1D, 0x3B}};
constexpr HotkeyBinding kF5{1, {0x3F}};
constexpr HotkeyBinding kQ{1, {0x10}};
constexpr HotkeyBinding kNone{};

std::vector<std::byte> bytesOf(std::string_view text) {
    const auto* p = reinterpret_cast<const std::byte*>(text.data());
    return {p, p + text.size()};
}

// One run of a trainer for "игра.exe" titled "Игра +3" whose entries are:
// 1 "Здоровье" (row 0), 2 "Деньги" (row 1), 3 a group head "Снаряжение" (row 2)
// and 4 its member "Броня" (no row). The author bound row 0 to LCTRL+F1.
class TrainerRun {
public:
    explicit TrainerRun(FakeFileSystem& files, std::string title = "Игра +3")
        : kept(files, keptBindingsDirectory(files)) {
        ArchiveBuilder a;
        a.info.trainerTitle = codePage->utf8ToAnsi(title);
        a.info.targetProgram = codePage->utf8ToAnsi("игра.exe");
        a.records = {makeRecord(EntryKind::Toggle, GroupRole::Solo, 0, codePage->utf8ToAnsi("Здоровье")),
                     makeRecord(EntryKind::SetValue, GroupRole::Solo, 0, codePage->utf8ToAnsi("Деньги")),
                     makeRecord(EntryKind::SetValue, GroupRole::Head, 1, codePage->utf8ToAnsi("Снаряжение")),
                     makeRecord(EntryKind::SetValue, GroupRole::Member, 1, codePage->utf8ToAnsi("Броня"))};
        const std::vector<std::byte> archive = a.build();
        MemorySource source(archive);
        ArchiveReader reader(source, *codePage);
        EXPECT_TRUE(trainer.loadArchive(reader));
        trainer.codePage = codePage.get();
        trainer.rowHotkeys[0] = kCtrlF1;
    }

    // The player binds `row` in the hotkey dialog and presses OK.
    bool bind(int row, HotkeyBinding binding) {
        trainer.rowHotkeys[static_cast<size_t>(row)] = binding;
        return kept.remember(trainer, row);
    }

    std::unique_ptr<CodePage> codePage = codePageFor(1251);
    Trainer trainer;
    KeptBindings kept;
};

class KeptBindingsTest : public ::testing::Test {
protected:
    KeptBindingsTest() { files.applicationData = "/home/player/appdata"; }

    // The folder of kept bindings, with the separators of the system the tests run on.
    [[nodiscard]] static FilePath folder() {
        const char s = kNativePaths.separator;
        return FilePath::fromUtf8(std::string("/home/player/appdata") + s + "Trainer bindings" + s);
    }
    // The file where "Игра +3" keeps its bindings.
    [[nodiscard]] static FilePath file() {
        return FilePath(folder().native() + FilePath::fromUtf8("игра.exe - Игра +3.json").native());
    }
    void putFile(std::string_view text) { files.files[file()] = bytesOf(text); }

    FakeFileSystem files;
};

} // namespace

TEST_F(KeptBindingsTest, ABindingSetInOneRunIsTheRowsBindingInTheNext) {
    {
        TrainerRun first(files);
        EXPECT_EQ(first.kept.load(first.trainer), KeptBindingsLoad::Missing);
        ASSERT_TRUE(first.bind(0, kF5)); // over the author's
        ASSERT_TRUE(first.bind(1, kQ));
        EXPECT_EQ(first.kept.fileOf(first.trainer), file());
    }
    EXPECT_EQ(files.createdDirectories.front(), folder());
    ASSERT_EQ(files.files.count(file()), 1u);
    EXPECT_EQ(files.files.count(temporaryFileFor(file())), 0u);

    TrainerRun second(files);
    EXPECT_EQ(second.kept.load(second.trainer), KeptBindingsLoad::Applied);
    EXPECT_EQ(second.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kF5, kQ, kNone}));
}

TEST_F(KeptBindingsTest, ABindingThePlayerEmptiedStaysEmpty) {
    {
        TrainerRun first(files);
        (void)first.kept.load(first.trainer);
        ASSERT_TRUE(first.bind(0, kNone));
    }
    TrainerRun second(files);
    EXPECT_EQ(second.kept.load(second.trainer), KeptBindingsLoad::Applied);
    EXPECT_EQ(second.trainer.rowHotkeys[0], kNone) << "the author's LCTRL+F1 came back";
}

TEST_F(KeptBindingsTest, EachWriteKeepsTheBindingsOfEarlierRuns) {
    {
        TrainerRun first(files);
        (void)first.kept.load(first.trainer);
        ASSERT_TRUE(first.bind(1, kQ));
    }
    {
        TrainerRun second(files);
        (void)second.kept.load(second.trainer);
        ASSERT_TRUE(second.bind(2, kF5));
    }
    TrainerRun third(files);
    (void)third.kept.load(third.trainer);
    EXPECT_EQ(third.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kCtrlF1, kQ, kF5}));
}

TEST_F(KeptBindingsTest, AnotherTrainersFileChangesNothing) {
    {
        TrainerRun other(files, "Игра +5"); // same game, another trainer: its own file
        (void)other.kept.load(other.trainer);
        ASSERT_TRUE(other.bind(0, kF5));
    }
    // A file under this trainer's name that names another trainer (as two titles
    // that differ only in a '/' and a '_' would).
    putFile(R"({"format": "trainer-bindings", "version": 1, "targetProgram": "игра.exe",
        "trainerTitle": "Игра/3", "entries": {"1": {"name": "Здоровье", "hotkey": [16]}}})");
    TrainerRun run(files);
    EXPECT_EQ(run.kept.load(run.trainer), KeptBindingsLoad::OtherTrainer);
    EXPECT_EQ(run.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kCtrlF1, kNone, kNone}));
}

TEST_F(KeptBindingsTest, ADamagedFileLeavesTheAuthorsBindings) {
    const std::string_view damaged[] = {
        "",
        "\x7F" "ELF\x02\x01",
        R"({"format": "trainer-bindings", "version": 1, "targetProgram": "игра.exe", "trainerTitle": "Игра +3",)",
        R"({"format": "trainer-bindings", "version": 1, "targetProgram": "игра.exe", "trainerTitle": "Игра +3",
            "entries": {"1": {"name": "Здоровье", "hotkey": [16]}, "2": {"name": "Деньги", "hotkey": [999]}}})",
    };
    for (const std::string_view text : damaged) {
        putFile(text);
        TrainerRun run(files);
        EXPECT_EQ(run.kept.load(run.trainer), KeptBindingsLoad::Damaged) << text;
        EXPECT_EQ(run.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kCtrlF1, kNone, kNone})) << text;
        // The next binding the player sets makes the file whole again.
        ASSERT_TRUE(run.bind(1, kQ));
        TrainerRun next(files);
        EXPECT_EQ(next.kept.load(next.trainer), KeptBindingsLoad::Applied);
        EXPECT_EQ(next.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kCtrlF1, kQ, kNone}));
    }
}

TEST_F(KeptBindingsTest, AnUnreadableFileIsPassedOver) {
    putFile(R"({"format": "trainer-bindings", "version": 1, "targetProgram": "игра.exe", "trainerTitle": "Игра +3",
        "entries": {"1": {"name": "Здоровье", "hotkey": [16]}}})");
    files.opensAllowed = 0;
    TrainerRun run(files);
    EXPECT_EQ(run.kept.load(run.trainer), KeptBindingsLoad::Missing);
    EXPECT_EQ(run.trainer.rowHotkeys[0], kCtrlF1);
}

TEST_F(KeptBindingsTest, BindingsOfRemovedOrRenamedEntriesAreDroppedTheRestKept) {
    putFile(R"({"format": "trainer-bindings", "version": 1, "targetProgram": "игра.exe", "trainerTitle": "Игра +3",
        "entries": {
          "1": {"name": "Жизни", "hotkey": [16]},
          "2": {"name": "Деньги", "hotkey": [63]},
          "4": {"name": "Броня", "hotkey": [16]},
          "9": {"name": "Патроны", "hotkey": [16]}}})");
    TrainerRun run(files);
    EXPECT_EQ(run.kept.load(run.trainer), KeptBindingsLoad::Applied);
    // 1 is another entry now, 4 has no row, 9 is gone: only 2 fits.
    EXPECT_EQ(run.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kCtrlF1, kF5, kNone}));

    // The next write keeps what fitted and forgets the rest.
    ASSERT_TRUE(run.bind(2, kQ));
    const auto written = readKeptBindings(*readWholeFile(files, file(), kMaxKeptBindingsBytes));
    ASSERT_TRUE(std::holds_alternative<KeptBindingsDocument>(written));
    const auto& document = std::get<KeptBindingsDocument>(written);
    EXPECT_EQ(document.targetProgram, "игра.exe");
    EXPECT_EQ(document.trainerTitle, "Игра +3");
    EXPECT_EQ(document.entries, (std::map<uint32_t, KeptBinding>{{2, {"Деньги", kF5}}, {3, {"Снаряжение", kQ}}}));
}

TEST_F(KeptBindingsTest, AnUnwritableFolderOnlyMeansNothingIsKept) {
    {
        TrainerRun first(files);
        (void)first.kept.load(first.trainer);
        ASSERT_TRUE(first.bind(1, kQ));
    }
    files.readOnly = true;
    files.log.clear();
    {
        TrainerRun run(files);
        EXPECT_EQ(run.kept.load(run.trainer), KeptBindingsLoad::Applied); // what is there is still read
        EXPECT_FALSE(run.bind(0, kF5));
        EXPECT_EQ(run.trainer.rowHotkeys[0], kF5) << "the binding holds for this run";
        EXPECT_EQ(files.log, (std::vector<std::string>{"create " + temporaryFileFor(file()).utf8()}));
    }
    files.readOnly = false;
    TrainerRun next(files);
    (void)next.kept.load(next.trainer);
    EXPECT_EQ(next.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kCtrlF1, kQ, kNone}));
}

TEST_F(KeptBindingsTest, WithoutAnApplicationDataFolderNothingIsKept) {
    files.applicationData = FilePath();
    TrainerRun run(files);
    EXPECT_EQ(run.kept.load(run.trainer), KeptBindingsLoad::Nowhere);
    EXPECT_FALSE(run.bind(0, kF5));
    EXPECT_TRUE(files.files.empty());
    EXPECT_TRUE(files.log.empty());
}

TEST_F(KeptBindingsTest, ARowWithoutAnEntryIsNotKept) {
    TrainerRun run(files);
    (void)run.kept.load(run.trainer);
    EXPECT_FALSE(run.kept.remember(run.trainer, 3));
    EXPECT_FALSE(run.kept.remember(run.trainer, -1));
    EXPECT_TRUE(files.files.empty());
}
