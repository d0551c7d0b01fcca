/*
 * Appends archive fields to memory, low byte first, each wider integer as two writes of the next
 * narrower one.
 */
#include "model/ArchiveWriter.h"

void ArchiveWriter::writeU16(uint16_t v) {
    writeU8(static_cast<uint8_t>(v));
    writeU8(static_cast<uint8_t>(v >> 8));
}

void ArchiveWriter::writeU32(uint32_t v) {
    writeU16(static_cast<uint16_t>(v));
    writeU16(static_cast<uint16_t>(v >> 16));
}

void ArchiveWriter::writeString(std::string_view text) {
    const auto length = text.size();
    // 0xFF is the escape byte, so 254 is the longest one-byte length; 0xFFFE and 0xFFFF take the
    // 32-bit form because readers treat them as markers.
    if (length < 0xFF) {
        writeU8(static_cast<uint8_t>(length));
    } else if (length < 0xFFFE) {
        writeU8(0xFF);
        writeU16(static_cast<uint16_t>(length));
    } else {
        writeU8(0xFF);
        writeU16(0xFFFF);
        writeU32(static_cast<uint32_t>(length));
    }
    writeBytes(std::as_bytes(std::span(text)));
}
