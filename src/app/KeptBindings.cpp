#include "app/KeptBindings.h"

#include "model/CodePage.h"
#include "model/FileSystem.h"
#include "model/SystemPaths.h"
#include "model/Trainer.h"
#include "model/WholeFile.h"

#include <algorithm>
#include <string>

namespace {

// Under the application-data folder, beside other programs' folders.
constexpr std::string_view kFolderName = "Trainer bindings";

std::string utf8(const Trainer& trainer, const std::string& ansi) {
    return trainer.codePage != nullptr ? trainer.codePage->ansiToUtf8(ansi) : ansi;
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
    kept_.targetProgram = utf8(trainer, trainer.info.targetProgram);
    kept_.trainerTitle = utf8(trainer, trainer.info.trainerTitle);
    identified_ = true;
}

FilePath KeptBindings::fileOf(const Trainer& trainer) const {
    if (directory_.empty()) {
        return {};
    }
    const std::string name =
        keptBindingsFileName(utf8(trainer, trainer.info.targetProgram), utf8(trainer, trainer.info.trainerTitle));
    return FilePath(directory_.native() + FilePath::fromUtf8(name).native());
}

KeptBindingsLoad KeptBindings::load(Trainer& trainer) {
    identify(trainer);
    const FilePath path = fileOf(trainer);
    if (path.empty()) {
        return KeptBindingsLoad::Nowhere;
    }
    const auto bytes = readWholeFile(files_, path, kMaxKeptBindingsBytes);
    if (!bytes) {
        return KeptBindingsLoad::Missing;
    }
    auto read = readKeptBindings(*bytes);
    auto* file = std::get_if<KeptBindingsDocument>(&read);
    if (file == nullptr) {
        return KeptBindingsLoad::Damaged;
    }
    // Two trainers whose names become the same file name share the file; each knows its own.
    if (file->targetProgram != kept_.targetProgram || file->trainerTitle != kept_.trainerTitle) {
        return KeptBindingsLoad::OtherTrainer;
    }
    std::lock_guard lock(trainer.mutex);
    for (auto& [key, binding] : file->entries) {
        const auto row = std::ranges::find(trainer.rowKeys, key);
        const ConfirmedAdress* entry = trainer.entries.lookup(key);
        if (row == trainer.rowKeys.end() || entry == nullptr || utf8(trainer, entry->name) != binding.name) {
            continue; // the entry is gone, has no row now, or is another one under the old key
        }
        trainer.rowHotkeys[static_cast<size_t>(row - trainer.rowKeys.begin())] = binding.hotkey;
        kept_.entries[key] = std::move(binding);
    }
    return KeptBindingsLoad::Applied;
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
    binding.name = utf8(trainer, binding.name);
    kept_.entries[key] = std::move(binding);

    const FilePath path = fileOf(trainer);
    if (path.empty()) {
        return false;
    }
    files_.createDirectory(directory_); // usually there already; a failure shows when the file is written
    return writeWholeFile(files_, path, writeKeptBindings(kept_));
}
