#pragma once

#include "model/ByteSource.h"

#include <cstdint>
#include <exception>
#include <span>
#include <string>

class CodePage;

// The archive ended early, or a length in it is more than the rest can hold.
// The reason is a fixed text: std::runtime_error would copy it into a string
// of the library's older kind, whose code alone is some 30 KB of the runtime.
class ArchiveError : public std::exception {
public:
    explicit ArchiveError(const char* reason) noexcept : reason_(reason) {}
    [[nodiscard]] const char* what() const noexcept override { return reason_; }

private:
    const char* reason_;
};

// Reads the little-endian integers and length-prefixed strings of a trainer
// archive. Every length is checked against the bytes that remain before
// anything is allocated, so damaged data cannot ask for a huge block.
class ArchiveReader {
public:
    // codePage converts the UTF-16 string form to the ANSI code page.
    ArchiveReader(ByteSource& source, const CodePage& codePage) : source_(source), codePage_(codePage) {}

    [[nodiscard]] uint8_t readU8();
    [[nodiscard]] uint16_t readU16();
    [[nodiscard]] uint32_t readU32();
    [[nodiscard]] int32_t readI32() { return static_cast<int32_t>(readU32()); }
    void readBytes(std::span<std::byte> out);
    // A string: a length prefix (one byte; 0xFF then 16 bits; 0xFF, 0xFFFF then
    // 32 bits), or the marker 0xFF 0xFFFE before one of those for UTF-16 text.
    [[nodiscard]] std::string readString();
    // Throws ArchiveError unless `count` items of `itemBytes` each can still follow.
    void requireRoomFor(uint64_t count, uint64_t itemBytes) const;
    [[nodiscard]] uint64_t remaining() const { return source_.remaining(); }

private:
    [[nodiscard]] uint32_t readLength(bool allowWideMarker, bool& wide);

    ByteSource& source_;
    const CodePage& codePage_;
};
