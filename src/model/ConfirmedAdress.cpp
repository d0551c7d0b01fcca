/*
 * Keeps an entry's shared value bytes and moves the entry to and from its archive form. The layout
 * has no field tags, so both Serialize overloads must handle the same fields in the same order and
 * widths. Neither touches reachable, which keeps its old value on reading. A read that throws
 * leaves the record partly filled.
 */
#include "model/ConfirmedAdress.h"

#include "model/ArchiveReader.h"
#include "model/ArchiveWriter.h"

#include <algorithm>

ConfirmedAdress::ConfirmedAdress() : bytes(std::make_shared<ByteBlock>()) {}

void ConfirmedAdress::allocate(uint32_t sizeBytes) {
    // A replacement block does not carry over the old contents.
    if (bytes->size() != sizeBytes) {
        bytes = std::make_shared<ByteBlock>(sizeBytes);
    }
}

void ConfirmedAdress::makeBytesPrivate() {
    // Other holders keep the old block; the copy is filled before the assignment lets go of it.
    if (bytes.use_count() > 1) {
        auto copy = std::make_shared<ByteBlock>(bytes->size());
        std::ranges::copy(bytes->bytes(), copy->data());
        bytes = std::move(copy);
    }
}

void ConfirmedAdress::Serialize(ArchiveReader& archive) {
    const uint32_t count = archive.readU32();
    if (count != 0) {
        archive.requireRoomFor(count, 1);
        allocate(count);
        archive.readBytes(bytes->bytes());
    }
    address = archive.readU32();
    name = archive.readString();
    active = archive.readU8();
    const uint32_t low = archive.readU32();
    const uint32_t high = archive.readU32();
    // Least significant byte first: a low word of 0x01020304 gives value[0..3] = 04 03 02 01.
    for (int i = 0; i < 4; ++i) {
        value[i] = static_cast<uint8_t>(low >> (8 * i));
        value[4 + i] = static_cast<uint8_t>(high >> (8 * i));
    }
    valueType = archive.readU8();
    textEncoding = archive.readU8();
    flags = archive.readU32();
    groupId = archive.readU32();
    backupSlot = archive.readI32();
    reserved = archive.readU32();
}

// With an empty block and name this writes 36 bytes, so a layout change must also update
// kMinStoredRecordBytes.
void ConfirmedAdress::Serialize(ArchiveWriter& archive) const {
    archive.writeU32(bytes->size());
    archive.writeBytes(bytes->bytes());
    archive.writeU32(address);
    archive.writeString(name);
    archive.writeU8(active);
    uint32_t low = 0;
    uint32_t high = 0;
    for (int i = 0; i < 4; ++i) {
        low |= static_cast<uint32_t>(value[i]) << (8 * i);
        high |= static_cast<uint32_t>(value[4 + i]) << (8 * i);
    }
    archive.writeU32(low);
    archive.writeU32(high);
    archive.writeU8(valueType);
    archive.writeU8(textEncoding);
    archive.writeU32(flags);
    archive.writeU32(groupId);
    archive.writeI32(backupSlot);
    archive.writeU32(reserved);
}
