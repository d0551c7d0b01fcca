#pragma once

#include "model/FileSystem.h"

// The file system with one change: the running trainer's executable, whose
// package the startup sequence reads, is a file that was named to us (the
// Windows trainer that trainer-run runs) rather than this program. Everything
// else goes to `files` as it is.
class TrainerFile final : public FileSystem {
public:
    TrainerFile(FileSystem& files, FilePath trainer) : files_(files), trainer_(std::move(trainer)) {}

    [[nodiscard]] std::unique_ptr<InputFile> openShared(const FilePath& path) override { return files_.openShared(path); }
    [[nodiscard]] std::unique_ptr<OutputFile> create(const FilePath& path) override { return files_.create(path); }
    [[nodiscard]] FilePath modulePath() override { return trainer_; }
    [[nodiscard]] FilePath temporaryPath() override { return files_.temporaryPath(); }
    bool createDirectory(const FilePath& path) override { return files_.createDirectory(path); }
    [[nodiscard]] bool replaceFile(const FilePath& from, const FilePath& to) override {
        return files_.replaceFile(from, to);
    }
    bool removeFile(const FilePath& path) override { return files_.removeFile(path); }
    [[nodiscard]] FilePath applicationDataPath() override { return files_.applicationDataPath(); }
    [[nodiscard]] std::string lastErrorText() override { return files_.lastErrorText(); }

private:
    FileSystem& files_;
    FilePath trainer_;
};
