/*
 * Finds the package at the end of an executable by walking backwards from its marker, then copies
 * payloads to a file or into memory. readDirectory fills entries and entryCount, which findEntry,
 * copyEntry and readEntry rely on, so it must run before them; extract does so itself. Records are
 * accepted only when their fields fit the file, and a failed read leaves the directory empty.
 * Payload reads loop until the recorded size is reached, since one read may return fewer bytes.
 */
#include "model/PackageReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr size_t kChunkBytes = 1000;

// Reads exactly out.size() bytes starting `back` bytes before the end of the file.
bool readBack(InputFile& file, uint64_t fileSize, uint64_t back, std::span<std::byte> out) {
    // Tested before the subtraction below, which is unsigned and would wrap to a huge position if
    // `back` exceeded the file size.
    if (back > fileSize || out.size() > back) {
        return false;
    }
    return file.seek(fileSize - back) && file.read(out) == out.size();
}

bool readI32Back(InputFile& file, uint64_t fileSize, uint64_t back, int32_t& value) {
    std::array<std::byte, 4> raw{};
    if (!readBack(file, fileSize, back, raw)) {
        return false;
    }
    uint32_t v = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        // Assembled byte by byte, lowest first, so the result does not depend on the machine's
        // byte order: 01 02 00 00 gives 513.
        v |= static_cast<uint32_t>(raw[i]) << (8 * i);
    }
    value = static_cast<int32_t>(v);
    return true;
}

} // namespace

void PackageReader::clear() {
    for (auto& e : entries) {
        e = PackageEntry{};
    }
    entryCount = 0;
}

PackageStatus PackageReader::readDirectory(const std::filesystem::path& exePath) {
    clear();
    const auto file = files_.openShared(exePath);
    if (!file) {
        return PackageNoExe;
    }
    const std::optional<uint64_t> fileSize = file->size();
    std::array<std::byte, kPackageMarker.size()> marker{};
    // A file shorter than the marker fails in readBack and so counts as having no marker, not as
    // damaged.
    if (!fileSize || !readBack(*file, *fileSize, marker.size(), marker) ||
        std::memcmp(marker.data(), kPackageMarker.data(), marker.size()) != 0) {
        return PackageNoMarker;
    }
    int32_t count = 0;
    if (!readI32Back(*file, *fileSize, kPackageTailBytes, count)) {
        return PackageDamaged;
    }
    if (count == 0) {
        return PackageEmpty;
    }
    // A negative count would read no record and yet claim success.
    if (count < 0 || count > kMaxPackageEntries) {
        return PackageDamaged;
    }
    const PackageStatus status = readRecords(*file, *fileSize, count);
    if (status != PackageOk) {
        // Records are stored as they are read, so a failure midway has already filled some of the
        // entries.
        clear();
        return status;
    }
    entryCount = count;
    return PackageOk;
}

PackageStatus PackageReader::readRecords(InputFile& file, uint64_t fileSize, int32_t count) {
    // `back` is the distance from the end of the file to the field being read;
    // each check against fileSize keeps the reads inside the file.
    uint64_t back = kPackageTailBytes;
    std::array<char, kMaxPackageNameBytes> name{};
    // The last record lies nearest the end, so indexes run downwards and each entry gets the index
    // it was written with.
    for (int32_t i = count - 1; i >= 0; --i) {
        int32_t nameBytes = 0;
        // With the name "a.dll" and `back` at 14, the name length is at 18, the name at 23, the
        // size at 27 and the offset at 31, all counted from the end. The next record is then read
        // from 31 on.
        back += 4;
        if (!readI32Back(file, fileSize, back, nameBytes) || nameBytes < 0 || nameBytes > kMaxPackageNameBytes) {
            return PackageDamaged;
        }
        back += static_cast<uint64_t>(nameBytes);
        const auto nameSpan = std::as_writable_bytes(std::span(name.data(), static_cast<size_t>(nameBytes)));
        int32_t size = 0;
        int32_t offset = 0;
        if (!readBack(file, fileSize, back, nameSpan) || !readI32Back(file, fileSize, back + 4, size) ||
            !readI32Back(file, fileSize, back + 8, offset)) {
            return PackageDamaged;
        }
        back += 8;
        // The sum is taken in 64 bits, because two large 32-bit values would overflow and could
        // pass the check.
        if (size < 0 || offset < 0 || static_cast<uint64_t>(offset) + static_cast<uint64_t>(size) > fileSize) {
            return PackageDamaged;
        }
        auto& entry = entries[static_cast<size_t>(i)];
        const char* first = name.data();
        // The name stops at its first zero byte, or takes its full length if it has none.
        entry.name.assign(first, std::find(first, first + nameBytes, '\0'));
        entry.size = size;
        entry.offset = offset;
    }
    return PackageOk;
}

PackageStatus PackageReader::copyEntry(InputFile& source, int32_t index, const std::filesystem::path& destPath) {
    // entryCount is public, so it is also capped at the array's size. The index is checked before
    // the destination is created, so a wrong one creates no file.
    if (index < 0 || index >= std::min(entryCount, kMaxPackageEntries)) {
        return PackageNoEntry;
    }
    const PackageEntry& entry = entries[static_cast<size_t>(index)];
    const auto dest = files_.create(destPath);
    if (!dest) {
        return PackageNoDest;
    }
    if (entry.size < 0 || entry.offset < 0 || !source.seek(static_cast<uint64_t>(entry.offset))) {
        return PackageDamaged;
    }
    std::array<std::byte, kChunkBytes> buffer{};
    const auto total = static_cast<size_t>(entry.size);
    size_t copied = 0;
    while (copied < total) {
        // Never asks for more than the rest of this entry, so the copy does not run into the next
        // payload: 2500 bytes go as 1000, 1000 and 500 when the reads are full.
        const size_t got = source.read(std::span(buffer.data(), std::min(kChunkBytes, total - copied)));
        // The payload ended early: stop rather than wait for bytes that never come.
        if (got == 0) {
            return PackageDamaged;
        }
        if (!dest->write(std::span(buffer.data(), got))) {
            return PackageWriteFailed;
        }
        copied += got;
    }
    // The last buffered bytes reach the disk only now: a full disk may show here alone.
    if (!dest->close()) {
        return PackageWriteFailed;
    }
    return PackageOk;
}

// The directory read here stays in entries afterwards, and readOwnEntry depends on it. The
// executable is opened a second time for the copy, as readDirectory keeps its own handle to
// itself.
PackageStatus PackageReader::extract(int32_t index, const std::filesystem::path& destPath) {
    const PackageStatus status = readDirectory(files_.modulePath());
    if (status != PackageOk) {
        return status;
    }
    const auto source = files_.openShared(files_.modulePath());
    if (!source) {
        boxes_.show(files_.lastErrorText(), "Error", MessageIcon::Information);
        return PackageReopenFailed;
    }
    return copyEntry(*source, index, destPath);
}

// Compares names byte for byte, case included. Of duplicates the lowest index wins, and slots
// beyond entryCount are not looked at, so an empty name does not match a cleared slot.
int32_t PackageReader::findEntry(std::string_view name) const {
    for (int32_t i = 0; i < std::min(entryCount, kMaxPackageEntries); ++i) {
        if (entries[static_cast<size_t>(i)].name == name) {
            return i;
        }
    }
    return -1;
}

PackageStatus PackageReader::readEntry(InputFile& source, int32_t index, uint64_t maxBytes,
                                       std::vector<std::byte>& out) const {
    out.clear();
    if (index < 0 || index >= std::min(entryCount, kMaxPackageEntries)) {
        return PackageNoEntry;
    }
    const PackageEntry& entry = entries[static_cast<size_t>(index)];
    // The limit is tested before the buffer is sized, so a huge recorded size cannot cause a huge
    // allocation.
    if (entry.size < 0 || entry.offset < 0 || static_cast<uint64_t>(entry.size) > maxBytes ||
        !source.seek(static_cast<uint64_t>(entry.offset))) {
        return PackageDamaged;
    }
    out.resize(static_cast<size_t>(entry.size));
    for (size_t done = 0; done < out.size();) {
        const size_t got = source.read(std::span(out).subspan(done));
        if (got == 0) {
            // A caller gets either the whole payload or nothing, not a truncated part.
            out.clear();
            return PackageDamaged;
        }
        done += got;
    }
    return PackageOk;
}

// Does not read the directory itself: the index refers to the one read last, and with none read
// every index gives PackageNoEntry.
PackageStatus PackageReader::readOwnEntry(int32_t index, uint64_t maxBytes, std::vector<std::byte>& out) {
    const auto source = files_.openShared(files_.modulePath());
    if (!source) {
        out.clear();
        return PackageReopenFailed;
    }
    return readEntry(*source, index, maxBytes, out);
}
