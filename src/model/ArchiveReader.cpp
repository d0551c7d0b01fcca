/*
 * Decodes archive fields from a forward-only source, building integers from single bytes by
 * shifts, so the host's byte order does not matter. The other reads all end in readBytes, which
 * turns a short read into an ArchiveError; bytes taken before the throw are not given back.
 * readString gets its length from readLength, checks it against the remainder and only then
 * allocates.
 */
#include "model/ArchiveReader.h"

#include "model/CodePage.h"

#include <array>

namespace {
constexpr uint16_t kWideMarker = 0xFFFE;
}

void ArchiveReader::readBytes(std::span<std::byte> out) {
    if (source_.read(out) != out.size()) {
        throw ArchiveError("the archive ends early");
    }
}

uint8_t ArchiveReader::readU8() {
    std::array<std::byte, 1> b{};
    readBytes(b);
    return static_cast<uint8_t>(b[0]);
}

uint16_t ArchiveReader::readU16() {
    std::array<std::byte, 2> b{};
    readBytes(b);
    return static_cast<uint16_t>(static_cast<unsigned>(b[0]) | static_cast<unsigned>(b[1]) << 8);
}

uint32_t ArchiveReader::readU32() {
    std::array<std::byte, 4> b{};
    readBytes(b);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

void ArchiveReader::requireRoomFor(uint64_t count, uint64_t itemBytes) const {
    // Dividing the remainder avoids the overflow that count * itemBytes could cause: with 7 bytes
    // left, 3 two-byte items fit and 4 throw.
    if (itemBytes != 0 && count > source_.remaining() / itemBytes) {
        throw ArchiveError("a length in the archive is more than its data holds");
    }
}

uint32_t ArchiveReader::readLength(bool allowWideMarker, bool& wide) {
    const uint8_t shortLength = readU8();
    if (shortLength < 0xFF) {
        return shortLength;
    }
    const uint16_t mediumLength = readU16();
    if (mediumLength == kWideMarker) {
        if (!allowWideMarker) {
            throw ArchiveError("a string carries the UTF-16 marker twice");
        }
        wide = true;
        // A full prefix follows the marker, which is now refused, so this recurses once at most:
        // FF FE FF 05 means 5 UTF-16 units.
        return readLength(false, wide);
    }
    if (mediumLength < 0xFFFF) {
        return mediumLength;
    }
    return readU32();
}

std::string ArchiveReader::readString() {
    bool wide = false;
    const uint32_t length = readLength(true, wide);
    if (!wide) {
        requireRoomFor(length, 1);
        std::string text(length, '\0');
        readBytes(std::as_writable_bytes(std::span(text)));
        return text;
    }
    // The length counts 16-bit units, not bytes.
    requireRoomFor(length, 2);
    std::u16string units(length, u'\0');
    for (auto& unit : units) {
        unit = static_cast<char16_t>(readU16());
    }
    return codePage_.utf16ToAnsi(units);
}
