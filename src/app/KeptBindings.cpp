#include "app/KeptBindings.h"

#include "model/DisplayTexts.h"
#include "model/FileSystem.h"
#include "model/KeptBindingsFileName.h"
#include "model/SystemPaths.h"
#include "model/Trainer.h"
#include "model/WholeFile.h"
#include "model/WindowServices.h"

#include <algorithm>
#include <string>

namespace {

// Under the application-data folder, beside other programs' folders.
constexpr std::string_view kFolderName = "Trainer bindings";

constexpr std::string_view kNotSaved = "Горячие клавиши не сохранены";
constexpr std::string_view kNoFolder = "нет папки данных приложений";
constexpr std::string_view kOthersFile = "их файл принадлежит другому трейнеру";

std::string notSaved(std::string_view reason) {
    std::string text(kNotSaved);
    text += reason.empty() ? "." : ": ";
    text += reason;
    return text;
}

} // namespace

FilePath keptBindingsDirectory(FileSystem& files) {
    const FilePath data = files.applicationDataPath();
    if (data.empty()) {
        return {};
    }
    const std::string separator(1, kNativePaths.separator);
    return FilePath(data.native() + FilePath::fromUtf8(separator + std::string(kFolderName) + separator).native());
}

KeptBindings::KeptBindings(FileSystem& files, FilePath directory) : files_(files), directory_(std::move(directory)) {}

void KeptBindings::identify(const Trainer& trainer) {
    kept_ = {};
    kept_.targetProgram = shownInfo(trainer, &InfoStrings::targetProgram);
    kept_.trainerTitle = shownInfo(trainer, &InfoStrings::trainerTitle);
    identified_ = true;
}

FilePath KeptBindings::inFolder(const std::string& name) const {
    return directory_.empty() ? FilePath() : FilePath(directory_.native() + FilePath::fromUtf8(name).native());
}

FilePath KeptBindings::fileOf(const Trainer& trainer) const {
    return inFolder(
        keptBindingsFileName(shownInfo(trainer, &InfoStrings::targetProgram), shownInfo(trainer, &InfoStrings::trainerTitle)));
}

KeptBindingsLoad KeptBindings::read(const FilePath& path, KeptBindingsDocument& file) {
    const auto bytes = readWholeFile(files_, path, kMaxKeptBindingsBytes);
    if (!bytes) {
        return KeptBindingsLoad::Missing;
    }
    auto parsed = readKeptBindings(*bytes);
    if (auto* document = std::get_if<KeptBindingsDocument>(&parsed)) {
        file = std::move(*document);
    } else {
        return KeptBindingsLoad::Damaged;
    }
    const bool names = file.targetProgram == kept_.targetProgram && file.trainerTitle == kept_.trainerTitle;
    return names ? KeptBindingsLoad::Applied : KeptBindingsLoad::OtherTrainer;
}

KeptBindingsLoad KeptBindings::load(Trainer& trainer) {
    identify(trainer);
    othersFile_ = false;
    const FilePath path = inFolder(keptBindingsFileName(kept_.targetProgram, kept_.trainerTitle));
    if (path.empty()) {
        return KeptBindingsLoad::Nowhere;
    }
    KeptBindingsDocument file;
    KeptBindingsLoad outcome = read(path, file);
    if (outcome == KeptBindingsLoad::Missing) {
        // Earlier versions named the file without the hash, and trainers whose
        // names read the same once made fit shared it: only one that names this
        // trainer is its own. It is copied whole (bindings that no longer fit
        // too) and left as it is; if the copy fails, nothing is lost: the old
        // file is read again next time.
        if (read(inFolder(legacyKeptBindingsFileName(kept_.targetProgram, kept_.trainerTitle)), file) !=
            KeptBindingsLoad::Applied) {
            return KeptBindingsLoad::Missing;
        }
        (void)writeWholeFile(files_, path, writeKeptBindings(file));
        outcome = KeptBindingsLoad::Applied;
    }
    // Only a hash that two trainers share brings another's file here: it stays theirs.
    othersFile_ = outcome == KeptBindingsLoad::OtherTrainer;
    if (outcome == KeptBindingsLoad::Applied) {
        apply(trainer, file);
    }
    return outcome;
}

void KeptBindings::apply(Trainer& trainer, KeptBindingsDocument& file) {
    std::lock_guard lock(trainer.mutex);
    for (const auto& [key, binding] : file.entries) {
        const auto row = std::ranges::find(trainer.rowKeys, key);
        const ConfirmedAdress* entry = trainer.entries.lookup(key);
        if (row == trainer.rowKeys.end() || entry == nullptr || shownName(trainer, key, entry->name) != binding.name) {
            continue; // the entry is gone, has no row now, or is another one under the old key
        }
        trainer.rowHotkeys[static_cast<size_t>(row - trainer.rowKeys.begin())] = binding.hotkey;
    }
    // Every binding stays kept, those that do not fit now too: the entry may
    // be renamed back, or come back in the next version of the trainer.
    kept_.entries = std::move(file.entries);
}

bool KeptBindings::remember(Trainer& trainer, int row) {
    if (!identified_) {
        identify(trainer);
    }
    uint32_t key = 0;
    KeptBinding binding;
    {
        std::lock_guard lock(trainer.mutex);
        key = trainer.rowKey(row);
        const ConfirmedAdress* entry = trainer.entries.lookup(key);
        if (key == 0 || entry == nullptr) {
            return false;
        }
        binding.name = entry->name; // still ANSI: turned into UTF-8 without the lock
        binding.hotkey = trainer.rowHotkeys[static_cast<size_t>(row)];
    }
    binding.name = shownName(trainer, key, binding.name);
    kept_.entries[key] = std::move(binding);

    const FilePath path = inFolder(keptBindingsFileName(kept_.targetProgram, kept_.trainerTitle));
    if (path.empty()) {
        report(notSaved(kNoFolder));
        return false;
    }
    if (othersFile_) {
        report(notSaved(kOthersFile));
        return false;
    }
    files_.createDirectory(directory_); // usually there already; a failure shows when the file is written
    if (!writeWholeFile(files_, path, writeKeptBindings(kept_))) {
        report(notSaved(files_.lastErrorText())); // the failing step's reason: a removal that works records none
        return false;
    }
    report({});
    return true;
}

void KeptBindings::report(std::string failure) {
    if (failure == reported_) {
        return;
    }
    reported_ = std::move(failure);
    if (status_ == nullptr) {
        return;
    }
    if (reported_.empty()) {
        status_->clear();
    } else {
        status_->show(reported_);
    }
}
