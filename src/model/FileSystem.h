#pragma once

#include "model/FilePath.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

// A file open for reading that others may read and write at the same time
// (the running executable is open already when the trainer reads itself).
class InputFile {
public:
    virtual ~InputFile() = default;
    // Nullopt when the system cannot tell.
    [[nodiscard]] virtual std::optional<uint64_t> size() = 0;
    // Moves to `offset` bytes from the start of the file.
    [[nodiscard]] virtual bool seek(uint64_t offset) = 0;
    // Copies up to out.size() bytes; returns how many were copied (0 at the end or on failure).
    [[nodiscard]] virtual size_t read(std::span<std::byte> out) = 0;
};

// A file created (or emptied) for writing. A failing call records the system's
// error with the file system that made the file, which outlives it.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    // True when every byte was written (or, where the system buffers, taken for writing).
    [[nodiscard]] virtual bool write(std::span<const std::byte> in) = 0;
    // Writes what is buffered through to the disk; true when the system took it.
    [[nodiscard]] virtual bool flush() = 0;
    // Writes out what is buffered and closes the file; true when both worked (a
    // full disk may show only here). A file destroyed unclosed is closed unchecked.
    [[nodiscard]] virtual bool close() = 0;
};

// What the package reader, the temporary directory and the kept bindings need of the system.
// Each failing call records the system's error, which lastErrorText() describes.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Null when the file cannot be opened.
    [[nodiscard]] virtual std::unique_ptr<InputFile> openShared(const FilePath& path) = 0;
    // Creates the file or empties an existing one; null on failure.
    [[nodiscard]] virtual std::unique_ptr<OutputFile> create(const FilePath& path) = 0;
    // The full path of the running executable; empty on failure.
    [[nodiscard]] virtual FilePath modulePath() = 0;
    // The system's temporary path as it gives it; empty when it gives none.
    [[nodiscard]] virtual FilePath temporaryPath() = 0;
    // False when the directory was not created (it may exist already).
    virtual bool createDirectory(const FilePath& path) = 0;
    // Puts file `from` in the place of `to`, replacing a file there, in one step
    // of the system (a reader sees the old file or the new one, never a part).
    [[nodiscard]] virtual bool replaceFile(const FilePath& from, const FilePath& to) = 0;
    virtual bool removeFile(const FilePath& path) = 0;
    // The user's application-data folder, without a separator at the end; empty
    // when the system names none.
    [[nodiscard]] virtual FilePath applicationDataPath() = 0;
    // The system's message text (UTF-8) for the error of the last failing call.
    [[nodiscard]] virtual std::string lastErrorText() = 0;
};

// The file system of this platform.
[[nodiscard]] std::unique_ptr<FileSystem> systemFileSystem();
