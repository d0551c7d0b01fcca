/*
 * Runs startTrainer against in-memory fakes and checks what the user is shown, what stays in the
 * file system and in which order it all happens. A fixture test puts an executable image into the
 * fake file system, usually through package(), sets up any failure it wants, and only then calls
 * start(), because the whole sequence runs inside that one call. The host and the message boxes
 * append to one shared log, so a single comparison covers the order of temporary file, boxes,
 * title, removal and background start. The scaling test needs none of this and calls prepareImages
 * and prepareColumns directly.
 */
#include "app/Startup.h"
#include "app/KeptBindings.h"
#include "fakes/ArchiveBuilder.h"
#include "fakes/FakeFileSystem.h"
#include "fakes/FakeWindows.h"
#include "model/CodePage.h"
#include "model/KeptBindingsFileName.h"
#include "model/PackageReader.h"
#include "model/PackageWriter.h"
#include "model/SystemPaths.h"
#include "model/Trainer.h"

#include <gtest/gtest.h>

namespace {

// The temporary directory as this platform writes it: "/tmp/" here, "/tmp\\" on Windows.
const std::string kTemp = std::string("/tmp") + kNativePaths.separator;

// Records the list's columns and icons.
class FakeListSetup final : public ListSetup {
public:
    struct Column {
        int index;
        std::string heading;
        ColumnAlign align;
        int width;
        friend bool operator==(const Column&, const Column&) = default;
    };
    int dotsPerInch() override { return dpi; }
    int clientWidth() override { return width; }
    void insertColumn(int index, std::string_view heading, ColumnAlign align, int widthPixels) override {
        columns.push_back({index, std::string(heading), align, widthPixels});
    }
    // Hands back the position of the icon just added, so the first call returns 0 and the second
    // 1. The trainer keeps these numbers as its row images, which is why the order of the calls
    // matters.
    int appendRowIcon(int iconId, int sizePixels) override {
        icons.push_back(iconId);
        iconSizes.push_back(sizePixels);
        return static_cast<int>(icons.size()) - 1;
    }
    void attachRowIcons() override { attached = true; }

    int dpi = 96;
    int width = 400;
    std::vector<Column> columns;
    std::vector<int> icons;
    std::vector<int> iconSizes;
    bool attached = false;
};

// The boxes of the main window: kept, and logged with the host's calls so that
// their order among those calls is checked too.
class LoggedMessageBoxes final : public MessageBoxes {
public:
    explicit LoggedMessageBoxes(std::vector<std::string>& log) : log_(log) {}
    void show(std::string_view text, std::string_view caption, MessageIcon icon) override {
        boxes.push_back({std::string(text), std::string(caption), icon});
        log_.push_back("box " + std::string(caption));
    }
    std::vector<FakeMessageBoxes::Box> boxes;

private:
    std::vector<std::string>& log_;
};

// Everything the sequence asks of the system, into the same log.
class FakeStartupHost final : public StartupHost {
public:
    FakeStartupHost(FakeFileSystem& files, std::vector<std::string>& log) : log_(log), files_(files) {}
    // The attempt is logged before it can be refused, so a failed one shows in the log too.
    // Nothing is put between directory and prefix, so the directory has to end in a separator:
    // "/tmp/" and "trn" give "/tmp/trn1A.tmp".
    std::optional<FilePath> createTempFile(const FilePath& directory, std::string_view prefix) override {
        log_.push_back("temp " + directory.utf8() + std::string(prefix));
        if (!canCreateTemp) {
            return std::nullopt;
        }
        const auto path = FilePath::fromUtf8(directory.utf8() + std::string(prefix) + "1A.tmp");
        // Indexing the map is enough to create the file, empty, as a real temporary file would
        // exist once its name is handed out.
        files_.files[path];
        return path;
    }
    void removeFile(const FilePath& path) override {
        log_.push_back("remove " + std::filesystem::path(path.native()).filename().string());
        files_.files.erase(path);
    }
    void setWindowTitle(std::string_view text) override { log_.push_back("title " + std::string(text)); }
    // Unlike a real exit this returns to the caller, so the tests can still check that
    // startTrainer gives false afterwards.
    void endProcess(int exitCode) override { log_.push_back("exit " + std::to_string(exitCode)); }
    void startBackground() override { log_.push_back("background"); }

    bool canCreateTemp = true;

private:
    std::vector<std::string>& log_;
    FakeFileSystem& files_;
};

// The members are declared in an order that matters: host and boxes bind references to log and
// files, so those two have to be constructed before them and destroyed after them.
class StartupTest : public ::testing::Test {
protected:
    StartupTest() {
        files.module = "/game/trainer.exe";
        files.temporary = FilePath::fromUtf8(kTemp);
    }

    // Installs an executable that carries the archive, and the extension if there is one,
    // replacing whatever stood at files.module. An empty extension adds no entry at all rather
    // than an empty one.
    void package(const std::vector<std::byte>& archive, std::string_view extension = {}) {
        const std::vector<std::byte> runtime(64, std::byte{0x4D});
        PackageWriter writer(runtime);
        EXPECT_EQ(writer.add("archive", archive), PackageWriter::AddResult::Added);
        if (!extension.empty()) {
            const auto* bytes = reinterpret_cast<const std::byte*>(extension.data());
            EXPECT_EQ(writer.add("trainer-ext.json", {bytes, bytes + extension.size()}), PackageWriter::AddResult::Added);
        }
        files.files[files.module] = writer.finish();
    }

    // Any messages shown through the reader go to unownedBoxes and so appear in neither boxes nor
    // log. kept.get() is null unless the test has set kept, which is how a start without kept
    // bindings is expressed.
    bool start() {
        PackageReader reader(files, unownedBoxes);
        StartupContext context{trainer, rows, listSetup, boxes, files, reader, host, *codePage, kept.get()};
        return startTrainer(context);
    }

    std::unique_ptr<CodePage> codePage = codePageFor(1251);
    std::vector<std::string> log; // host calls and boxes, in the order they came
    FakeFileSystem files;
    FakeStartupHost host{files, log};
    FakeListSetup listSetup;
    FakeRowList rows;
    LoggedMessageBoxes boxes{log};
    FakeMessageBoxes unownedBoxes;
    Trainer trainer;
    std::unique_ptr<KeptBindings> kept; // none unless a test keeps bindings
};

} // namespace

// The column rule and the icon size are given at 100 % scaling (96 dots per
// inch); the list's client width is already in the display's pixels.
TEST(ListPreparation, ColumnsAndIconsGrowWithTheDisplayScale) {
    struct Case {
        int dpi;
        int clientWidth;
        // The second and third widths are 70 and 120 scaled by dpi / 96, and the first is what
        // remains of the client width. At 120 dpi that is 88 and 150, leaving 500 - 238 = 262.
        std::vector<int> widths;
        int iconSize;
    };
    const Case cases[] = {
        {96, 400, {210, 70, 120}, 16},
        {120, 500, {262, 88, 150}, 20}, // 125 %: 237.5, 87.5 round up
        {144, 600, {315, 105, 180}, 24},
        {192, 800, {420, 140, 240}, 32},
        {288, 1200, {630, 210, 360}, 48},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh list, since the fake only ever appends to its vectors.
        FakeListSetup list;
        list.dpi = c.dpi;
        list.width = c.clientWidth;
        Trainer trainer;
        prepareImages(trainer, list);
        prepareColumns(list);
        std::vector<int> widths;
        for (const auto& column : list.columns) {
            widths.push_back(column.width);
        }
        EXPECT_EQ(widths, c.widths) << c.dpi;
        EXPECT_EQ(list.iconSizes, (std::vector<int>{c.iconSize, c.iconSize})) << c.dpi;
        EXPECT_EQ(list.icons, (std::vector<int>{131, 133})) << c.dpi;
    }
}

TEST_F(StartupTest, ASoundPackageStartsTheTrainer) {
    ArchiveBuilder a;
    // The archive holds its texts in the code page, so Cyrillic has to be converted on the way in;
    // the UTF-8 expected below shows that startup converts it back. Every value differs, so two
    // swapped fields would show in the box.
    a.info = {codePage->utf8ToAnsi("Тест"), "c", "game.exe", "1.0", "today", "me@x", "here", "Me", "XP"};
    ConfirmedAdress on = makeRecord(EntryKind::Toggle, GroupRole::Solo, 0, codePage->utf8ToAnsi("Жизнь"));
    on.active = 1;
    a.records = {on, makeRecord(EntryKind::SetValue, GroupRole::Solo, 0, "Money")};
    package(a.build());

    ASSERT_TRUE(start());

    EXPECT_EQ(listSetup.icons, (std::vector<int>{131, 133}));
    EXPECT_EQ(listSetup.iconSizes, (std::vector<int>{16, 16}));
    EXPECT_TRUE(listSetup.attached);
    EXPECT_EQ(trainer.imageUnreachable, 0);
    EXPECT_EQ(trainer.imageReachable, 1);
    // A list 400 pixels wide gets a first column of 210.
    EXPECT_EQ(listSetup.columns, (std::vector<FakeListSetup::Column>{{0, "Название", ColumnAlign::Left, 210},
                                                                    {1, "Состояние", ColumnAlign::Right, 70},
                                                                    {2, "Горячая клавиша", ColumnAlign::Right, 120}}));
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[0].cells[0], "Жизнь");
    EXPECT_EQ(rows.rows[0].cells[1], "Активно");
    EXPECT_EQ(rows.rows[0].image, 0); // sensed once without a target: the red cross

    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Тест About");
    EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::None);
    EXPECT_EQ(boxes.boxes[0].text,
              "Program:\t\tgame.exe\nVersion:\t\t1.0\nComment:\tc\n\n\t-----Author-----\nName:\t\tMe\nEmail:\t\tme@x\n"
              "Location:\t\there\nDate:\t\ttoday\nSystem:\t\tXP\n");
    // The information box first, the title after it, then the temporary file goes, then the threads start.
    EXPECT_EQ(log, (std::vector<std::string>{"temp " + kTemp + "trn", "box Тест About", "title Тест - Searching...",
                                             "remove trn1A.tmp", "background"}));
    EXPECT_EQ(files.files.count(FilePath::fromUtf8(kTemp + "trn1A.tmp")), 0u);
}

// Texts the archive's code page cannot hold come from the extension, in
// UTF-8: the rows, the information box and the title show them.
TEST_F(StartupTest, NamesAndInfoTextsOfTheExtensionAreWhatTheTrainerShows) {
    ArchiveBuilder a;
    // Question marks are what remains of characters the code page lacks, so the real title and
    // comment can only come from the extension.
    a.info = {"??? ?", "Premi?re", "game.exe", "", "", "", "", "", ""};
    // The extension counts entries from 1, so its "1" is this first record, shown in row 0. The
    // second record has no entry there and keeps the archive's name.
    a.records = {makeRecord(EntryKind::Toggle, GroupRole::Solo, 0, "??"),
                 makeRecord(EntryKind::SetValue, GroupRole::Solo, 0, "Money")};
    package(a.build(), R"({"format": "trainer-ext", "version": 3,
        "info": {"trainerTitle": "ゲーム ⚠", "trainerComment": "Première"}, "entries": {"1": {"name": "体力"}}})");

    ASSERT_TRUE(start());
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[0].cells[0], "体力");
    EXPECT_EQ(rows.rows[1].cells[0], "Money");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "ゲーム ⚠ About");
    EXPECT_NE(boxes.boxes[0].text.find("Comment:\tPremière\n"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_NE(std::ranges::find(log, "title ゲーム ⚠ - Searching..."), log.end());
    // A sensing pass that changes a row's icon shows the same name.
    rows.setCalls.clear();
    trainer.setRowReachable(0, 1);
    ASSERT_FALSE(rows.setCalls.empty());
    EXPECT_EQ(rows.setCalls[0].text, "体力");
}

// A builder left at its defaults has empty info strings: the labels keep their tabs and line
// breaks, and the caption keeps the space before "About".
TEST_F(StartupTest, EmptyInfoStringsLeaveTheLabelsBare) {
    package(ArchiveBuilder{}.build());
    ASSERT_TRUE(start());
    EXPECT_EQ(boxes.boxes[0].text, "Program:\t\t\nVersion:\t\t\nComment:\t\n\n\t-----Author-----\nName:\t\t\nEmail:\t\t\n"
                                   "Location:\t\t\nDate:\t\t\nSystem:\t\t\n");
    EXPECT_EQ(boxes.boxes[0].caption, " About");
}

TEST_F(StartupTest, NoPackageEndsTheProcessWithExitCodeZero) {
    files.files[files.module] = std::vector<std::byte>(100, std::byte{1});
    EXPECT_FALSE(start());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Ошибка при инициализации трейнера");
    EXPECT_EQ(boxes.boxes[0].caption, "Ошибка");
    EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Error);
    // The removal has to come before the exit, since nothing can clean up once the process has
    // ended.
    EXPECT_EQ(log, (std::vector<std::string>{"temp " + kTemp + "trn", "box Ошибка", "remove trn1A.tmp", "exit 0"}));
}

// The package is good here, so the failure comes from the temporary file alone. The log has no
// removal, as there is nothing to remove.
TEST_F(StartupTest, NoTemporaryFileIsAsFatalAsNoPackage) {
    package(ArchiveBuilder{}.build());
    host.canCreateTemp = false;
    EXPECT_FALSE(start());
    EXPECT_EQ(boxes.boxes.at(0).text, "Ошибка при инициализации трейнера");
    EXPECT_EQ(log, (std::vector<std::string>{"temp " + kTemp + "trn", "box Ошибка", "exit 0"}));
}

TEST_F(StartupTest, ARejectedArchiveShowsBothMessagesAndStartsNothing) {
    ArchiveBuilder a;
    a.signature = "WrongSignature";
    package(a.build());
    EXPECT_FALSE(start());
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "Внутренняя структура трейнера повреждена!");
    EXPECT_EQ(boxes.boxes[1].text, "Ошибка загрузки трейнера");
    // Unlike a lacking package, a rejected archive ends in a plain false: no exit is logged, and
    // neither a title nor the background start.
    EXPECT_EQ(log, (std::vector<std::string>{"temp " + kTemp + "trn", "box Ошибка", "box Ошибка", "remove trn1A.tmp"}));
}

// Far more entries than a trainer holds (and than memory may hold): refused as
// damaged before any record is read, and nothing starts.
TEST_F(StartupTest, AnArchiveWithTooManyEntriesIsRejectedWithBothMessages) {
    ArchiveBuilder a;
    a.countOverride = Trainer::kMaxEntries + 1;
    auto bytes = a.build();
    // Pads the archive until it could hold that many records of the smallest size. Without this
    // the count could be refused for not fitting the data, and the limit itself would go untested.
    bytes.resize(bytes.size() + static_cast<size_t>(Trainer::kMaxEntries + 1) * kMinStoredRecordBytes);
    package(bytes);
    EXPECT_FALSE(start());
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "Внутренняя структура трейнера повреждена!");
    EXPECT_EQ(boxes.boxes[1].text, "Ошибка загрузки трейнера");
    EXPECT_TRUE(rows.rows.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"temp " + kTemp + "trn", "box Ошибка", "box Ошибка", "remove trn1A.tmp"}));
}

TEST_F(StartupTest, ATruncatedArchiveIsRejectedLikeADamagedOne) {
    ArchiveBuilder a;
    a.records = {makeRecord(EntryKind::Toggle, GroupRole::Solo, 0, "A")};
    auto bytes = a.build();
    // The cut is made before packaging, so the package is whole and only the archive inside it
    // ends 5 bytes early.
    bytes.resize(bytes.size() - 5);
    package(bytes);
    EXPECT_FALSE(start());
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, "Ошибка загрузки трейнера");
}

// One box only, where a damaged archive gives two, and the temporary file is still removed
// although it could not be opened.
TEST_F(StartupTest, AnUnreadableTemporaryFileNamesItAndTheReason) {
    package(ArchiveBuilder{}.build());
    files.opensAllowed = 2; // the two opens of the executable work, the temporary file's does not
    files.errorText = "Access denied.";
    EXPECT_FALSE(start());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Файл <" + kTemp + "trn1A.tmp> не может быть открыт по причине:\n\nAccess denied.");
    EXPECT_EQ(log, (std::vector<std::string>{"temp " + kTemp + "trn", "box Ошибка", "remove trn1A.tmp"}));
}

TEST_F(StartupTest, KeptBindingsAreTheRowsBindingsAndADamagedFileIsPassedOverInSilence) {
    ArchiveBuilder a;
    // Title and target program make up the name of the bindings file and are repeated inside it,
    // so all of these have to agree.
    a.info.trainerTitle = "T";
    a.info.targetProgram = "game.exe";
    a.records = {makeRecord(EntryKind::Toggle, GroupRole::Solo, 0, "Life"),
                 makeRecord(EntryKind::SetValue, GroupRole::Solo, 0, "Money")};
    package(a.build());
    files.applicationData = "/appdata";
    const std::string s(1, kNativePaths.separator);
    // The path is spelled out instead of taken from keptBindingsDirectory, so a changed directory
    // name would make the test fail.
    const FilePath file = FilePath::fromUtf8("/appdata" + s + "Trainer bindings" + s + keptBindingsFileName("game.exe", "T"));
    // Key "2" is the second record, row 1. Its codes 29 and 59 come out as "LCTRL F1 ", each name
    // followed by a space.
    const std::string_view text = R"({"format": "trainer-bindings", "version": 1, "targetProgram": "game.exe",
        "trainerTitle": "T", "entries": {"2": {"name": "Money", "hotkey": [29, 59]}}})";
    const auto* bytes = reinterpret_cast<const std::byte*>(text.data());
    files.files[file].assign(bytes, bytes + text.size());
    // The directory is worked out from files, so applicationData has to be set before this.
    kept = std::make_unique<KeptBindings>(files, keptBindingsDirectory(files));

    ASSERT_TRUE(start());
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[1].cells[2], "LCTRL F1 ");
    EXPECT_EQ(rows.rows[0].cells[2], "");

    // Another run, the file damaged: the same start, with the author's (no) bindings.
    Trainer again;
    // The 20 bytes left are {"format": "trainer- and end inside a string, so the text is no longer
    // valid JSON.
    files.files[file].resize(20);
    kept = std::make_unique<KeptBindings>(files, keptBindingsDirectory(files));
    FakeRowList otherRows;
    LoggedMessageBoxes otherBoxes{log};
    PackageReader reader(files, unownedBoxes);
    // start() is tied to the fixture's trainer, rows and boxes, so this run gets a context of its
    // own; log and list setup are shared and hold entries of both runs.
    StartupContext context{again, otherRows, listSetup, otherBoxes, files, reader, host, *codePage, kept.get()};
    ASSERT_TRUE(startTrainer(context));
    ASSERT_EQ(otherRows.rows.size(), 2u);
    EXPECT_EQ(otherRows.rows[1].cells[2], "");
    ASSERT_EQ(otherBoxes.boxes.size(), 1u) << "only the information box";
    EXPECT_EQ(otherBoxes.boxes[0].caption, "T About");
}
