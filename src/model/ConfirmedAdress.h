#pragma once

#include "model/BitField.h"
#include "model/ByteBlock.h"
#include "model/EntryTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class ArchiveReader;
class ArchiveWriter;
class CodePage;

// One cheat entry: where to write in the target, what to write, how it
// behaves when triggered and its live state. Copied by value everywhere;
// copies share the value bytes (see ByteBlock).
class ConfirmedAdress {
public:
    ConfirmedAdress();
    ConfirmedAdress(const ConfirmedAdress&) = default;
    ConfirmedAdress& operator=(const ConfirmedAdress&) = default;
    ConfirmedAdress(ConfirmedAdress&&) noexcept = default;
    ConfirmedAdress& operator=(ConfirmedAdress&&) noexcept = default;
    ~ConfirmedAdress() = default;

    ByteBlockRef bytes;                   // value of types 6 and 7; never null
    std::array<uint8_t, 8> value{};       // value of types 0 to 5, little-endian
    uint8_t active = 0;                   // switched on; kept in force by the enforcement pass
    uint8_t reachable = 0;                // the last read of the target at `address` succeeded
    std::string name;                     // bytes in the archive writer's ANSI code page
    uint32_t address = 0;
    uint8_t valueType = static_cast<uint8_t>(ValueType::Dword);
    uint8_t textEncoding = static_cast<uint8_t>(TextEncoding::Ansi);
    uint32_t flags = 0;                   // kind, group role, indirect
    uint32_t groupId = 0;
    int32_t backupSlot = 0;               // index into Trainer::backups, set by the loader
    uint32_t reserved = 0;                // stored and copied, never interpreted
    // Not stored in the archive: the entry's address expression from the trainer
    // extension, as its index + 1 in Trainer::places; 0 for the fixed `address`.
    uint32_t place = 0;
    // Not stored in the archive either, from the trainer extension: the bits of
    // an integer value that the entry reads and writes, and a Qword as wide as
    // the game's pointers (4 bytes in a 32-bit game).
    BitField bits;
    bool pointerSized = false;

    [[nodiscard]] EntryKind kind() const { return static_cast<EntryKind>(flags & 3); }
    [[nodiscard]] GroupRole groupRole() const { return static_cast<GroupRole>((flags >> 2) & 3); }
    [[nodiscard]] bool indirect() const { return (flags & kIndirectFlag) != 0; }

    // Makes the record's block hold sizeBytes bytes. A block of exactly that
    // size is kept even when shared; otherwise a new private block replaces it.
    void allocate(uint32_t sizeBytes);
    // Gives the record a private copy of its block if another record shares it.
    void makeBytesPrivate();

    // Reads the record in the archive layout into this record. A byte count
    // of 0 leaves the block untouched.
    void Serialize(ArchiveReader& archive);
    // Writes the record in the archive layout.
    void Serialize(ArchiveWriter& archive) const;

    // Turns the text typed into the value box (ANSI bytes) into the value for
    // the record's value type. Returns 0 when taken, -1 for an empty text,
    // -2 for an "H" prefix on a 64-bit or real type (record unchanged then).
    [[nodiscard]] int setValueFromText(std::string text, const CodePage& codePage);
};

// Size in bytes of the smallest stored record (empty block and empty name).
inline constexpr uint64_t kMinStoredRecordBytes = 36;
