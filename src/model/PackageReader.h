#pragma once

#include "model/FileSystem.h"
#include "model/PackageFormat.h"
#include "model/WindowServices.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// Reads the package directory at the end of an executable and copies its
// entries out. Every trailer field is checked against the file before use:
// the file comes from anyone.
class PackageReader {
public:
    // `unownedBoxes` shows message boxes that have no owner window.
    PackageReader(FileSystem& files, MessageBoxes& unownedBoxes) : files_(files), boxes_(unownedBoxes) {}
    virtual ~PackageReader() = default;

    PackageReader(const PackageReader&) = delete;
    PackageReader& operator=(const PackageReader&) = delete;

    // Empties every entry and sets entryCount to 0.
    void clear();
    // Reads the trailer of `exePath` into entries and entryCount; on any
    // status but PackageOk the directory is left cleared.
    [[nodiscard]] PackageStatus readDirectory(const FilePath& exePath);
    // Copies entry `index` from the open file `source` into a new file `destPath`.
    [[nodiscard]] PackageStatus copyEntry(InputFile& source, int32_t index, const FilePath& destPath);
    // Reads the running executable's directory and copies entry `index` to `destPath`.
    [[nodiscard]] PackageStatus extract(int32_t index, const FilePath& destPath);

    // The index of the first entry named `name` in the directory read last, or -1.
    [[nodiscard]] int32_t findEntry(std::string_view name) const;
    // Reads entry `index` of the open file `source` into `out`. PackageDamaged
    // when the entry is larger than `maxBytes` or its bytes end early.
    [[nodiscard]] PackageStatus readEntry(InputFile& source, int32_t index, uint64_t maxBytes,
                                          std::vector<std::byte>& out) const;
    // The same from the running executable, whose directory extract() has read.
    [[nodiscard]] PackageStatus readOwnEntry(int32_t index, uint64_t maxBytes, std::vector<std::byte>& out);

    std::array<PackageEntry, kMaxPackageEntries> entries;
    int32_t entryCount = 0;

private:
    PackageStatus readRecords(InputFile& file, uint64_t fileSize, int32_t count);

    FileSystem& files_;
    MessageBoxes& boxes_;
};
