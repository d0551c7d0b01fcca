#include "app/KeptBindings.h"

#include "fakes/ArchiveBuilder.h"
#include "fakes/FakeFileSystem.h"
#include "fakes/FakeStatusLine.h"
#include "model/ArchiveReader.h"
#include "model/CodePage.h"
#include "model/KeptBindingsFileName.h"
#include "model/SystemPaths.h"
#include "model/Trainer.h"
#include "model/WholeFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A binding is a key count followed by that many key codes. The JSON texts below write the codes
// in decimal: 63 is kF5 (0x3F) and 16 is kQ (0x10).
constexpr HotkeyBinding kCtrlF1{2, {0x1D, 0x3B}};
constexpr HotkeyBinding kF5{1, {0x3F}};
constexpr HotkeyBinding kQ{1, {0x10}};
// Count 0. It stands both for a row that was never bound and for one the player emptied.
constexpr HotkeyBinding kNone{};

std::vector<std::byte> bytesOf(std::string_view text) {
    const auto* p = reinterpret_cast<const std::byte*>(text.data());
    return {p, p + text.size()};
}

// One run of a trainer for "игра.exe" titled "Игра +3" (unless told
// otherwise) whose entries are: 1 "Здоровье" (row 0; or another name), 2 "Деньги" (row 1), 3 a
// group head "Снаряжение" (row 2) and 4 its member "Броня" (no row). The
// author bound row 0 to LCTRL+F1.
class TrainerRun {
public:
    explicit TrainerRun(FakeFileSystem& files, std::string title = "Игра +3", std::string program = "игра.exe",
                        std::string firstName = "Здоровье")
        : kept(files, keptBindingsDirectory(files)) {
        ArchiveBuilder a;
        a.info.trainerTitle = codePage->utf8ToAnsi(title);
        a.info.targetProgram = codePage->utf8ToAnsi(program);
        a.records = {makeRecord(EntryKind::Toggle, GroupRole::Solo, 0, codePage->utf8ToAnsi(firstName)),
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
        // The trainer changes first and the save follows, so a failed save returns false while the
        // binding still holds for this run. The row must exist, because it is used as an index
        // here.
        trainer.rowHotkeys[static_cast<size_t>(row)] = binding;
        return kept.remember(trainer, row);
    }

    std::unique_ptr<CodePage> codePage = codePageFor(1251);
    Trainer trainer;
    KeptBindings kept;
};

// Owns the file system that outlives the runs. Its application data folder is set in the
// constructor, before any run can ask for it.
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
        // Program and title both go into the name, so two trainers for one game have separate
        // files.
        return FilePath(folder().native() + FilePath::fromUtf8(keptBindingsFileName("игра.exe", "Игра +3")).native());
    }
    // Where versions before the hash in the name kept them.
    [[nodiscard]] static FilePath legacyFile() {
        return FilePath(folder().native() + FilePath::fromUtf8("игра.exe - Игра +3.json").native());
    }
    // Writes straight into the map, so the text appears without an entry in files.log.
    void putFile(std::string_view text) { files.files[file()] = bytesOf(text); }

    FakeFileSystem files;
};

} // namespace

TEST_F(KeptBindingsTest, ABindingSetInOneRunIsTheRowsBindingInTheNext) {
    {
        // The inner block ends this run before the next begins, so nothing can be carried over in
        // memory.
        TrainerRun first(files);
        EXPECT_EQ(first.kept.load(first.trainer), KeptBindingsLoad::Missing);
        ASSERT_TRUE(first.bind(0, kF5)); // over the author's
        ASSERT_TRUE(first.bind(1, kQ));
        EXPECT_EQ(first.kept.fileOf(first.trainer), file());
    }
    EXPECT_EQ(files.createdDirectories.front(), folder());
    ASSERT_EQ(files.files.count(file()), 1u);
    // A save writes a temporary file and then puts it in the place of the real one; after a
    // success the temporary one must be gone.
    EXPECT_EQ(files.files.count(temporaryFileFor(file())), 0u);

    TrainerRun second(files);
    EXPECT_EQ(second.kept.load(second.trainer), KeptBindingsLoad::Applied);
    EXPECT_EQ(second.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kF5, kQ, kNone}));
}

TEST_F(KeptBindingsTest, ABindingThePlayerEmptiedStaysEmpty) {
    {
        TrainerRun first(files);
        (void)first.kept.load(first.trainer);
        // An emptied row has to be written down as empty. Were it just left out of the file, the
        // next run would fall back to the author's binding.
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
        // This run changes row 2 only, yet its write must carry over the Q of row 1 that it loaded
        // from the file.
        ASSERT_TRUE(second.bind(2, kF5));
    }
    TrainerRun third(files);
    (void)third.kept.load(third.trainer);
    // One binding from each source: row 0 from the author, row 1 from the first run, row 2 from
    // the second.
    EXPECT_EQ(third.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kCtrlF1, kQ, kF5}));
}

TEST_F(KeptBindingsTest, AnotherTrainersFileChangesNothing) {
    {
        TrainerRun other(files, "Игра +5"); // same game, another trainer: its own file
        (void)other.kept.load(other.trainer);
        ASSERT_TRUE(other.bind(0, kF5));
    }
    // A file under this trainer's name that names another trainer (as only a
    // hash that both share would make it): read by neither, written over by neither.
    const std::string_view others = R"({"format": "trainer-bindings", "version": 1, "targetProgram": "игра.exe",
        "trainerTitle": "Игра/3", "entries": {"1": {"name": "Здоровье", "hotkey": [16]}}})";
    putFile(others);
    FakeStatusLine status;
    TrainerRun run(files);
    run.kept.reportTo(&status);
    // The names inside the file decide, not the name of the file: "Игра/3" is not "Игра +3",
    // although the file stands where this trainer looks.
    EXPECT_EQ(run.kept.load(run.trainer), KeptBindingsLoad::OtherTrainer);
    EXPECT_EQ(run.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kCtrlF1, kNone, kNone}));
    // The refusal lasts beyond load(): a later save must not replace the other trainer's file
    // either, and the file is compared byte for byte below.
    EXPECT_FALSE(run.bind(1, kQ));
    EXPECT_EQ(files.files[file()], bytesOf(others));
    EXPECT_EQ(status.said, (std::vector<std::string>{"Горячие клавиши не сохранены: их файл принадлежит другому трейнеру"}));
}

// Pairs whose files were one under the names of old: each trainer keeps its
// own bindings now, on a file system that ignores case, as Windows does.
TEST_F(KeptBindingsTest, TrainersWhoseNamesOnceMadeOneFileKeepTheirOwnBindings) {
    files.ignoresCase = true;
    const std::string prefix = "Игра с очень длинным названием, и трейнер"; // 40 characters
    // Index i of both arrays describes trainer i, so the two trainers of a pair may differ in
    // title, in program or in both.
    const struct {
        std::string_view what;
        std::string title[2];
        std::string program[2];
    } pairs[] = {
        {"titles agreeing in 40 characters", {prefix + " +3", prefix + " +5"}, {"игра.exe", "игра.exe"}},
        {"characters that become '_'", {"Игра 1/2", "Игра 1?2"}, {"игра.exe", "игра.exe"}},
        {"titles differing in case", {"Game +3", "GAME +3"}, {"game.exe", "game.exe"}},
        {"programs differing in case", {"Game +3", "Game +3"}, {"Game.exe", "game.exe"}},
    };
    for (const auto& p : pairs) {
        // Start each pair with no files, so that the count at the end covers this pair alone.
        files.files.clear();
        // Both trainers save before either is read again. With a shared file the second save would
        // win, and trainer 0 would find Q where it had set F5.
        for (int i = 0; i < 2; ++i) {
            TrainerRun run(files, p.title[i], p.program[i]);
            (void)run.kept.load(run.trainer);
            ASSERT_TRUE(run.bind(0, i == 0 ? kF5 : kQ)) << p.what;
        }
        for (int i = 0; i < 2; ++i) {
            TrainerRun again(files, p.title[i], p.program[i]);
            EXPECT_EQ(again.kept.load(again.trainer), KeptBindingsLoad::Applied) << p.what;
            EXPECT_EQ(again.trainer.rowHotkeys[0], i == 0 ? kF5 : kQ) << p.what << ": trainer " << i;
        }
        EXPECT_EQ(files.files.size(), 2u) << p.what;
    }
}

TEST_F(KeptBindingsTest, AFileOfTheOldNameIsTakenOverWhenItNamesThisTrainer) {
    // Entry 9 does not exist in this trainer. It is here to show that taking the file over does
    // not drop it.
    const std::string_view old = R"({"format": "trainer-bindings", "version": 1, "targetProgram": "игра.exe",
        "trainerTitle": "Игра +3", "entries": {"2": {"name": "Деньги", "hotkey": [63]},
        "9": {"name": "Патроны", "hotkey": [16]}}})";
    files.files[legacyFile()] = bytesOf(old);
    {
        TrainerRun run(files);
        EXPECT_EQ(run.kept.load(run.trainer), KeptBindingsLoad::Applied);
        // Entry 2 is row 1, so only that row changes; entry 9 has no row to go to.
        EXPECT_EQ(run.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kCtrlF1, kF5, kNone}));
    }
    // Copied under the new name at once, whole; the old file stays as it was.
    ASSERT_EQ(files.files.count(file()), 1u);
    const auto copied = readKeptBindings(*readWholeFile(files, file(), kMaxKeptBindingsBytes));
    ASSERT_TRUE(std::holds_alternative<KeptBindingsDocument>(copied));
    // The copy still has entry 9. Entries that do not fit are dropped by a later save, not by the
    // move to the new name.
    EXPECT_EQ(std::get<KeptBindingsDocument>(copied).entries,
              (std::map<uint32_t, KeptBinding>{{2, {"Деньги", kF5}}, {9, {"Патроны", kQ}}}));
    EXPECT_EQ(files.files[legacyFile()], bytesOf(old));

    // From then on only the new file is read.
    files.opened.clear();
    TrainerRun next(files);
    EXPECT_EQ(next.kept.load(next.trainer), KeptBindingsLoad::Applied);
    EXPECT_EQ(next.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kCtrlF1, kF5, kNone}));
    // Exactly one file is opened: once the new one exists, the old name is not even tried.
    EXPECT_EQ(files.opened, std::vector<FilePath>{file()});
}

TEST_F(KeptBindingsTest, AFileOfTheOldNameThatIsNotThisTrainersIsLeftAlone) {
    // The first text names another title, and the second breaks off before its closing brace, so
    // it cannot show whose it is.
    const std::string_view others[] = {
        // "Игра +3..." had the same old name: dots at the end of a name go.
        R"({"format": "trainer-bindings", "version": 1, "targetProgram": "игра.exe",
            "trainerTitle": "Игра +3...", "entries": {"2": {"name": "Деньги", "hotkey": [63]}}})",
        R"({"format": "trainer-bindings", "version": 1, "targetProgram": "игра.exe", "trainerTitle": "Игра +3",)",
    };
    for (const std::string_view text : others) {
        files.files.clear();
        // The log must start empty, because every change in it is searched for the old path below.
        files.log.clear();
        files.files[legacyFile()] = bytesOf(text);
        TrainerRun run(files);
        // Missing, and not OtherTrainer or Damaged: an old file that cannot be taken over counts
        // as none, which leaves the trainer free to start its own.
        EXPECT_EQ(run.kept.load(run.trainer), KeptBindingsLoad::Missing) << text;
        EXPECT_EQ(run.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kCtrlF1, kNone, kNone})) << text;
        ASSERT_TRUE(run.bind(1, kQ));
        EXPECT_EQ(files.files[legacyFile()], bytesOf(text));
        EXPECT_EQ(files.files.count(file()), 1u);
        for (const std::string& change : files.log) {
            EXPECT_EQ(change.find(legacyFile().utf8()), std::string::npos) << change;
        }
    }
}

TEST_F(KeptBindingsTest, ADamagedFileLeavesTheAuthorsBindings) {
    // The second text is written as two literals because \x takes in every hex digit after it, and
    // the E of ELF is one. In the last text entry 1 is sound and only entry 2's key code 999 is
    // refused.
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
        // Nothing is taken from a damaged file, not even a sound entry: in the last case row 0
        // keeps LCTRL+F1 although entry 1 asks for Q.
        EXPECT_EQ(run.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kCtrlF1, kNone, kNone})) << text;
        // The next binding the player sets makes the file whole again.
        ASSERT_TRUE(run.bind(1, kQ));
        TrainerRun next(files);
        // Unlike another trainer's file, a damaged one may be replaced by the next save.
        EXPECT_EQ(next.kept.load(next.trainer), KeptBindingsLoad::Applied);
        EXPECT_EQ(next.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kCtrlF1, kQ, kNone}));
    }
}

TEST_F(KeptBindingsTest, AnUnreadableFileIsPassedOver) {
    putFile(R"({"format": "trainer-bindings", "version": 1, "targetProgram": "игра.exe", "trainerTitle": "Игра +3",
        "entries": {"1": {"name": "Здоровье", "hotkey": [16]}}})");
    // The file itself is sound and would bind row 0 to Q; it is only that no open succeeds.
    files.opensAllowed = 0;
    TrainerRun run(files);
    // A file that cannot be opened is reported like one that is not there, not as damaged.
    EXPECT_EQ(run.kept.load(run.trainer), KeptBindingsLoad::Missing);
    EXPECT_EQ(run.trainer.rowHotkeys[0], kCtrlF1);
}

// A binding that does not fit now (its entry renamed, without a row, or gone
// in this version of the trainer) is not applied, and stays in the file: the
// next version, or the entry renamed back, finds it again.
TEST_F(KeptBindingsTest, BindingsThatDoNotFitNowAreNotAppliedButStayInTheFile) {
    putFile(R"({"format": "trainer-bindings", "version": 1, "targetProgram": "игра.exe", "trainerTitle": "Игра +3",
        "entries": {
          "1": {"name": "Жизни", "hotkey": [16]},
          "2": {"name": "Деньги", "hotkey": [63]},
          "4": {"name": "Броня", "hotkey": [16]},
          "9": {"name": "Патроны", "hotkey": [16]}}})");
    {
        TrainerRun run(files);
        EXPECT_EQ(run.kept.load(run.trainer), KeptBindingsLoad::Applied);
        // 1 is another entry now, 4 has no row, 9 is gone: only 2 fits.
        EXPECT_EQ(run.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kCtrlF1, kF5, kNone}));

        ASSERT_TRUE(run.bind(2, kQ));
        const auto written = readKeptBindings(*readWholeFile(files, file(), kMaxKeptBindingsBytes));
        ASSERT_TRUE(std::holds_alternative<KeptBindingsDocument>(written));
        const auto& document = std::get<KeptBindingsDocument>(written);
        EXPECT_EQ(document.targetProgram, "игра.exe");
        EXPECT_EQ(document.trainerTitle, "Игра +3");
        EXPECT_EQ(document.entries, (std::map<uint32_t, KeptBinding>{{1, {"Жизни", kQ}},
                                                                     {2, {"Деньги", kF5}},
                                                                     {3, {"Снаряжение", kQ}},
                                                                     {4, {"Броня", kQ}},
                                                                     {9, {"Патроны", kQ}}}));
    }
    TrainerRun renamedBack(files, "Игра +3", "игра.exe", "Жизни");
    EXPECT_EQ(renamedBack.kept.load(renamedBack.trainer), KeptBindingsLoad::Applied);
    EXPECT_EQ(renamedBack.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kQ, kF5, kQ})) << "the player's binding is back";
}

TEST_F(KeptBindingsTest, AnUnwritableFolderOnlyMeansNothingIsKept) {
    {
        TrainerRun first(files);
        (void)first.kept.load(first.trainer);
        ASSERT_TRUE(first.bind(1, kQ));
    }
    files.readOnly = true;
    // Forget the first run's changes, so that the log shows only what the failing save tries.
    files.log.clear();
    {
        TrainerRun run(files);
        EXPECT_EQ(run.kept.load(run.trainer), KeptBindingsLoad::Applied); // what is there is still read
        EXPECT_FALSE(run.bind(0, kF5));
        EXPECT_EQ(run.trainer.rowHotkeys[0], kF5) << "the binding holds for this run";
        // The save stops at the temporary file, so the file with the earlier bindings is never
        // touched.
        EXPECT_EQ(files.log, (std::vector<std::string>{"create " + temporaryFileFor(file()).utf8()}));
    }
    files.readOnly = false;
    TrainerRun next(files);
    (void)next.kept.load(next.trainer);
    // Row 0 has the author's binding again: the F5 lived only in the memory of the run that could
    // not save it.
    EXPECT_EQ(next.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kCtrlF1, kQ, kNone}));
}

// Said on the status line once, with the system's reason, and taken away by the next save that works.
TEST_F(KeptBindingsTest, ASaveThatFailsIsSaidOnce) {
    FakeStatusLine status;
    TrainerRun run(files);
    run.kept.reportTo(&status);
    (void)run.kept.load(run.trainer);
    files.readOnly = true;
    files.errorText = "Отказано в доступе.";
    EXPECT_FALSE(run.bind(0, kF5));
    // Fails for the same reason as the save before, so nothing new is said.
    EXPECT_FALSE(run.bind(1, kQ));
    EXPECT_EQ(status.said, (std::vector<std::string>{"Горячие клавиши не сохранены: Отказано в доступе."}));

    // Held open by another program: the new file cannot take the old one's place.
    files.readOnly = false;
    files.replaceFails = true;
    files.errorText = "Процесс не может получить доступ к файлу, так как этот файл занят другим процессом.";
    // Still failing, but now for another reason, so a second message appears.
    EXPECT_FALSE(run.bind(1, kQ));
    files.replaceFails = false;
    EXPECT_TRUE(run.bind(2, kF5));
    EXPECT_TRUE(run.bind(2, kQ));
    // Five saves give three messages: the first reason once, the second reason once, and an empty
    // text from the first success. The second success has nothing left to clear.
    EXPECT_EQ(status.said, (std::vector<std::string>{
                               "Горячие клавиши не сохранены: Отказано в доступе.",
                               "Горячие клавиши не сохранены: Процесс не может получить доступ к файлу, так как этот "
                               "файл занят другим процессом.",
                               ""}));
    TrainerRun next(files);
    (void)next.kept.load(next.trainer);
    // Rows 0 and 1 were bound when their own saves failed. A later save writes every binding the
    // player set in the run, so they reach the file after all.
    EXPECT_EQ(next.trainer.rowHotkeys, (std::vector<HotkeyBinding>{kF5, kQ, kQ})) << "the last save has them all";
}

TEST_F(KeptBindingsTest, WithoutAnApplicationDataFolderNothingIsKept) {
    // Must come before the run is made, since its constructor asks for the directory.
    files.applicationData = FilePath();
    FakeStatusLine status;
    TrainerRun run(files);
    run.kept.reportTo(&status);
    EXPECT_EQ(run.kept.load(run.trainer), KeptBindingsLoad::Nowhere);
    EXPECT_FALSE(run.bind(0, kF5));
    EXPECT_TRUE(files.files.empty());
    // Not even an attempt is logged: without a folder, the save gives up before it reaches the
    // file system.
    EXPECT_TRUE(files.log.empty());
    EXPECT_EQ(status.said, (std::vector<std::string>{"Горячие клавиши не сохранены: нет папки данных приложений"}));
}

TEST_F(KeptBindingsTest, ARowWithoutAnEntryIsNotKept) {
    TrainerRun run(files);
    (void)run.kept.load(run.trainer);
    // Rows 0 to 2 exist, so 3 is the first one past the end. remember() is called directly because
    // bind() would index rowHotkeys with the bad row first.
    EXPECT_FALSE(run.kept.remember(run.trainer, 3));
    EXPECT_FALSE(run.kept.remember(run.trainer, -1));
    EXPECT_TRUE(files.files.empty());
}
