#include "process/FieldMemory.h"

#include "model/ConfirmedAdress.h"
#include "process/TrainerPatches.h"

#include <span>

MemoryResult writeField(TargetSession& session, bool ntFamily, uint64_t address, const ConfirmedAdress& record) {
    const BitField bits = record.bits;
    const size_t size = bits.byteCount();
    address += bits.firstByte();
    std::array<uint8_t, 8> now{};
    const MemoryResult read = readAt(session, ntFamily, address, std::as_writable_bytes(std::span(now)).first(size));
    if (!succeeded(read)) {
        return read;
    }
    // Between the read and the write the game may change its own bits; not
    // writing a field that holds already keeps that moment to the passes that change something.
    const std::array<uint8_t, 8> wanted = withField(now, bits, littleEndian(record.value));
    if (wanted == now) {
        return read;
    }
    return writeAt(session, ntFamily, address, std::as_bytes(std::span(wanted)).first(size));
}

MemoryResult readField(TargetSession& session, bool ntFamily, uint64_t address, const BitField& bits,
                  std::array<uint8_t, 8>& value) {
    std::array<uint8_t, 8> held{};
    const MemoryResult result = readAt(session, ntFamily, address + bits.firstByte(),
                                  std::as_writable_bytes(std::span(held)).first(bits.byteCount()));
    if (succeeded(result)) {
        value = littleEndianBytes(fieldOf(held, bits));
    }
    return result;
}
