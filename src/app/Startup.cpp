#include "app/Startup.h"

#include "app/DisplayScale.h"
#include "app/ExtensionSetup.h"
#include "app/KeptBindings.h"
#include "model/ArchiveReader.h"
#include "model/CodePage.h"
#include "model/DisplayTexts.h"
#include "model/InputFileSource.h"
#include "model/PackageReader.h"
#include "model/SystemPaths.h"
#include "model/Trainer.h"
#include "model/WindowServices.h"

namespace {

constexpr std::string_view kCaptionError = "Ошибка";
constexpr std::string_view kTextInitFailed = "Ошибка при инициализации трейнера";
constexpr std::string_view kTextLoadFailed = "Ошибка загрузки трейнера";
constexpr std::string_view kTextExtensionRejected =
    "Расширение трейнера не загружено; записи с выражениями адреса и горячие клавиши автора не работают.\n\n";
constexpr size_t kArchiveBufferBytes = 4096;

// Removes the temporary file when the sequence leaves, on every path.
class TempFile {
public:
    TempFile(StartupHost& host, FilePath path) : host_(host), path_(std::move(path)) {}
    ~TempFile() { remove(); }
    void remove() {
        if (!removed_) {
            removed_ = true;
            host_.removeFile(path_);
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    [[nodiscard]] const FilePath& path() const { return path_; }

private:
    StartupHost& host_;
    FilePath path_;
    bool removed_ = false;
};

std::string infoText(const Trainer& t) {
    using I = InfoStrings;
    return "Program:\t\t" + shownInfo(t, &I::targetProgram) + "\nVersion:\t\t" + shownInfo(t, &I::trainerVersion) +
           "\nComment:\t" + shownInfo(t, &I::trainerComment) + "\n\n\t-----Author-----\nName:\t\t" +
           shownInfo(t, &I::authorName) + "\nEmail:\t\t" + shownInfo(t, &I::authorEmail) + "\nLocation:\t\t" +
           shownInfo(t, &I::authorLocation) + "\nDate:\t\t" + shownInfo(t, &I::authorDate) + "\nSystem:\t\t" +
           shownInfo(t, &I::authorSystem) + "\n";
}

} // namespace

// The icons are 16 x 16 and the columns 70 and 120 pixels wide at 100 %
// scaling; on a display scaled further they grow with it, and the first column
// still takes the rest of the client width.
void prepareImages(Trainer& trainer, ListSetup& list) {
    const int size = scaledForDpi(16, list.dotsPerInch());
    trainer.imageUnreachable = list.appendRowIcon(kIconUnreachable, size);
    trainer.imageReachable = list.appendRowIcon(kIconReachable, size);
    list.attachRowIcons();
}

void prepareColumns(ListSetup& list) {
    const int dpi = list.dotsPerInch();
    const int width = list.clientWidth();
    list.insertColumn(0, "Название", ColumnAlign::Left, width - scaledForDpi(190, dpi));
    list.insertColumn(1, "Состояние", ColumnAlign::Right, scaledForDpi(70, dpi));
    list.insertColumn(2, "Горячая клавиша", ColumnAlign::Right, scaledForDpi(120, dpi));
}

bool startTrainer(StartupContext& c) {
    Trainer& trainer = c.trainer;
    trainer.codePage = &c.codePage;
    trainer.ownerWindow = &c.dialogBoxes;
    trainer.list = &c.rows;
    prepareImages(trainer, c.listSetup);
    prepareColumns(c.listSetup);

    // Without a temporary file the archive cannot be extracted: as fatal as a failed extraction.
    const auto tempPath = c.host.createTempFile(tempDirectory(c.files), "trn");
    if (!tempPath) {
        c.dialogBoxes.show(kTextInitFailed, kCaptionError, MessageIcon::Error);
        c.host.endProcess(0);
        return false;
    }
    TempFile temp(c.host, *tempPath);

    if (c.package.extract(0, temp.path()) != PackageOk) {
        c.dialogBoxes.show(kTextInitFailed, kCaptionError, MessageIcon::Error);
        temp.remove(); // endProcess does not return in the running program
        c.host.endProcess(0);
        return false;
    }

    {
        auto file = c.files.openShared(temp.path());
        const auto size = file ? file->size() : std::nullopt;
        if (!size) {
            c.dialogBoxes.show("Файл <" + temp.path().utf8() + "> не может быть открыт по причине:\n\n" +
                                   c.files.lastErrorText(),
                               kCaptionError, MessageIcon::Error);
            return false;
        }
        InputFileSource source(*file, *size, kArchiveBufferBytes);
        ArchiveReader archive(source, c.codePage);
        if (!trainer.loadArchive(archive)) {
            c.dialogBoxes.show(kTextLoadFailed, kCaptionError, MessageIcon::Error);
            return false;
        }
    } // the archive file is closed here, before it is deleted

    // What the archive cannot hold: address expressions and the author's hotkeys.
    // A trainer whose extension is damaged still runs as far as its archive goes.
    const ExtensionLoad extension = loadTrainerExtension(trainer, c.package);
    if (extension.outcome == ExtensionOutcome::Rejected) {
        c.dialogBoxes.show(std::string(kTextExtensionRejected) + extension.problem, kCaptionError,
                           MessageIcon::Error);
    }
    // The player's own bindings of earlier runs, over the author's. A file
    // that does not fit is passed over in silence: the trainer starts as ever.
    if (c.keptBindings != nullptr) {
        (void)c.keptBindings->load(trainer);
    }

    for (int row = 0; row < static_cast<int>(trainer.rowKeys.size()); ++row) {
        trainer.refreshRow(row);
    }
    trainer.senseEntries();

    c.dialogBoxes.show(infoText(trainer), shownInfo(trainer, &InfoStrings::trainerTitle) + " About", MessageIcon::None);
    c.host.setWindowTitle(shownInfo(trainer, &InfoStrings::trainerTitle) + " - Searching...");
    temp.remove();
    c.host.startBackground();
    return true;
}
