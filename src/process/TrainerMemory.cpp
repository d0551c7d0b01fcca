// Trainer::writeMemory and Trainer::readMemory: one entry's bytes between the
// trainer and the attached game; and plain transfers at an address.
#include "model/Trainer.h"
#include "process/FieldMemory.h"
#include "process/MemoryTransfer.h"
#include "process/PlaceResolver.h"
#include "process/TargetSession.h"
#include "process/TrainerPatches.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace {

// The bytes an inline value's transfer moves: a pointer is as wide as the game's.
uint32_t inlineWidth(const ConfirmedAdress& record, const TargetSession& session) {
    return record.pointerSized ? session.pointerBytes() : inlineValueWidth(record.valueType);
}

} // namespace

bool pointerAt(ProcessMemory& process, uint64_t at, uint64_t& address) {
    std::array<std::byte, 4> pointer{};
    size_t moved = 0;
    if (!process.read(at, pointer, moved)) {
        return false;
    }
    address = static_cast<uint64_t>(pointer[0]) | static_cast<uint64_t>(pointer[1]) << 8 |
              static_cast<uint64_t>(pointer[2]) << 16 | static_cast<uint64_t>(pointer[3]) << 24;
    return true;
}

std::optional<Where> placeOf(const TargetSession& session, const ConfirmedAdress& record) {
    if (record.place == 0) {
        return Where{record.address, record.indirect()};
    }
    const PlaceResolver* resolver = session.resolver();
    if (resolver == nullptr || record.place > resolver->places().size()) {
        return std::nullopt;
    }
    const PlaceResult place = resolver->resolve(record.place, session.memory(), &session.pages());
    if (!place.ok()) {
        return std::nullopt;
    }
    return Where{place.address, false};
}

std::span<const std::byte> valueBytes(const ConfirmedAdress& record) {
    if (holdsBytes(record.valueType)) {
        return std::as_const(*record.bytes).bytes();
    }
    return std::as_bytes(std::span(record.value)).first(inlineValueWidth(record.valueType));
}

MemoryResult Trainer::writeMemory(const ConfirmedAdress& record) {
    // One session for the whole call: a game that exits meanwhile closes only after it.
    const std::shared_ptr<TargetSession> session = target();
    if (!session) {
        return MemoryResult::Failed;
    }
    // An expression resolves first: the page made writable is the one
    // written, and a place that does not resolve is touched nowhere.
    const std::optional<Where> where = placeOf(*session, record);
    if (!where) {
        return MemoryResult::Failed;
    }
    if (record.bits.any()) {
        return writeField(*session, isNtFamily.load() != 0, where->protectedAt, record);
    }
    const std::span<const std::byte> bytes =
        holdsBytes(record.valueType) ? valueBytes(record)
                                     : std::as_bytes(std::span(record.value)).first(inlineWidth(record, *session));
    return transfer(*session, *where, isNtFamily.load() != 0, {PageAccess::Write}, bytes.size(),
                    [&](ProcessMemory& memory, uint64_t address, bool) {
        size_t moved = 0;
        const bool ok = memory.write(address, bytes, moved);
        return transferResult(ok, moved, bytes.size());
    });
}

MemoryResult Trainer::readMemory(const ConfirmedAdress& source, ConfirmedAdress& destination) {
    const std::shared_ptr<TargetSession> session = target();
    if (!session) {
        return MemoryResult::Failed;
    }
    // Take the source's place before the destination changes: they may be one record.
    const std::optional<Where> where = placeOf(*session, source);
    if (!where) {
        return MemoryResult::Failed;
    }
    const uint8_t valueType = source.valueType;
    if (source.bits.any()) {
        return readField(*session, isNtFamily.load() != 0, where->protectedAt, source.bits, destination.value);
    }
    const bool pointer = source.pointerSized;

    std::span<std::byte> bytes;
    if (holdsBytes(valueType)) {
        destination.makeBytesPrivate();
        bytes = destination.bytes->bytes();
    } else {
        bytes = std::as_writable_bytes(std::span(destination.value)).first(inlineWidth(source, *session));
    }
    const MemoryResult result = transfer(*session, *where, isNtFamily.load() != 0, {PageAccess::Read}, bytes.size(),
                                         [&](ProcessMemory& memory, uint64_t address, bool) {
        size_t moved = 0;
        const bool ok = memory.read(address, bytes, moved);
        return transferResult(ok, moved, bytes.size());
    });
    // A pointer of a 32-bit game fills half of the value: the rest is 0, not what it held before.
    if (pointer && succeeded(result)) {
        std::fill(destination.value.begin() + static_cast<ptrdiff_t>(bytes.size()), destination.value.end(), uint8_t{0});
    }
    return result;
}

MemoryResult readAt(TargetSession& session, bool ntFamily, uint64_t address, std::span<std::byte> out) {
    return transfer(session, Where{address, false}, ntFamily, {PageAccess::Read}, out.size(),
                    [&](ProcessMemory& memory, uint64_t at, bool) {
        size_t moved = 0;
        const bool ok = memory.read(at, out, moved);
        return transferResult(ok, moved, out.size());
    });
}

MemoryResult writeAt(TargetSession& session, bool ntFamily, uint64_t address, std::span<const std::byte> in) {
    return transfer(session, Where{address, false}, ntFamily, {PageAccess::Write}, in.size(),
                    [&](ProcessMemory& memory, uint64_t at, bool) {
        size_t moved = 0;
        const bool ok = memory.write(at, in, moved);
        return transferResult(ok, moved, in.size());
    });
}
