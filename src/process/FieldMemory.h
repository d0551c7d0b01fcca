#pragma once

#include "model/BitField.h"
#include "model/MemoryResult.h"

#include <array>
#include <cstdint>

class ConfirmedAdress;
class TargetSession;

// A bit field in the game, at `address` (its value's first byte; a bit
// field's place is always an expression, never behind an archive pointer).
// Only the bytes that hold the field are read and written, through the
// protection-aware transfers (the results of Trainer::writeMemory).

// Reads those bytes, sets the field's bits to the record's number and writes
// them back, so that the game's other bits stay; writes nothing when they
// hold that number already. Nothing is written when they cannot be read.
[[nodiscard]] MemoryResult writeField(TargetSession& session, bool ntFamily, uint64_t address, const ConfirmedAdress& record);

// Reads those bytes; the field's number lands in all 8 bytes of `value`, which
// stays as it was when the read fails.
[[nodiscard]] MemoryResult readField(TargetSession& session, bool ntFamily, uint64_t address, const BitField& bits,
                                     std::array<uint8_t, 8>& value);
