// Trainer::writeMemory and Trainer::readMemory: one entry's bytes between the
// trainer and the target process.
#include "model/Trainer.h"
#include "process/PageKnowledge.h"
#include "process/PlaceResolver.h"
#include "process/ProcessMemory.h"

#include <array>
#include <span>
#include <utility>

namespace {

constexpr uint32_t kPageExecuteReadWrite = 0x40;
constexpr uint64_t kHighAddresses = 0x80000000u;
constexpr int32_t kFailed = 0;
constexpr int32_t kShortTransfer = -10;
constexpr int32_t kDone = 1;

// Page protection is changed below 0x80000000 on every system and everywhere on
// the NT family; the shared high region of the 95/98/Me family is left alone.
bool wantsProtection(uint64_t address, bool ntFamily) {
    return address < kHighAddresses || ntFamily;
}

// Changes the protection of the page of `address` for the life of the guard
// and puts the previous one back afterwards, when the change succeeded.
class ProtectionGuard {
public:
    ProtectionGuard(ProcessMemory& process, uint64_t address) : process_(process), address_(address) {
        changed_ = process_.protect(address_, kPageExecuteReadWrite, previous_);
    }
    ~ProtectionGuard() {
        if (changed_) {
            uint32_t scratch = 0;
            (void)process_.protect(address_, previous_, scratch);
        }
    }
    ProtectionGuard(const ProtectionGuard&) = delete;
    ProtectionGuard& operator=(const ProtectionGuard&) = delete;

    [[nodiscard]] bool changed() const { return changed_; }
    [[nodiscard]] uint32_t previous() const { return previous_; }

private:
    ProcessMemory& process_;
    uint64_t address_;
    uint32_t previous_ = 0;
    bool changed_ = false;
};

// The place to transfer at for a fixed address: the entry's address, or for an
// indirect entry the 32-bit pointer stored there (one level only). False when
// the pointer cannot be read.
bool indirectAddress(ProcessMemory& process, uint32_t entryAddress, bool indirect, uint64_t& address) {
    address = entryAddress;
    if (!indirect) {
        return true;
    }
    std::array<std::byte, 4> pointer{};
    size_t moved = 0;
    if (!process.read(entryAddress, pointer, moved)) {
        return false;
    }
    address = static_cast<uint64_t>(pointer[0]) | static_cast<uint64_t>(pointer[1]) << 8 |
              static_cast<uint64_t>(pointer[2]) << 16 | static_cast<uint64_t>(pointer[3]) << 24;
    return true;
}

int32_t transferResult(bool ok, size_t moved, size_t wanted) {
    if (!ok) {
        return kFailed;
    }
    return moved == wanted ? kDone : kShortTransfer;
}

// Where a record's bytes go: copied out first, since a read's source and
// destination may be one record.
struct EntryPlace {
    uint32_t address;
    bool indirect;
    uint32_t place;

    explicit EntryPlace(const ConfirmedAdress& record)
        : address(record.address), indirect(record.indirect()), place(record.place) {}
};

// What one memory operation works with, taken once for the whole call.
struct TargetView {
    ProcessMemory* process;
    const PlaceResolver* resolver;
    PageKnowledge* pages;
};

// The pointer step (for an indirect entry) and the move, with no protection
// change around them.
template <typename Move>
int32_t pointerAndMove(ProcessMemory& process, uint64_t protectedAt, bool indirect, Move& move) {
    uint64_t address = protectedAt;
    if (indirect && !indirectAddress(process, static_cast<uint32_t>(protectedAt), true, address)) {
        return kFailed;
    }
    return move(process, address);
}

// One transfer between the trainer and the target: the protection step, the
// place (the fixed address, its pointer, or the entry's address expression)
// and the move itself, in the order the memory rules give.
//
// The protection step concerns the page of `protectedAt`: the entry's address
// (for an indirect entry the pointer's), or the address its expression
// resolves to. The first time that page is touched, the protection change
// tells what the page allowed before; once it is known to allow the transfer
// (`access` on the `span` bytes at `protectedAt`), the change and its restore
// are left out, which moves the same bytes. A shortcut that fails or comes
// short forgets the page and the transfer is made again at once with the
// change around it, so a page the game has since closed still gets its bytes.
template <typename Move>
int32_t transfer(const TargetView& target, const EntryPlace& record, bool ntFamily, PageAccess access,
                 size_t size, Move&& move) {
    ProcessMemory* process = target.process;
    if (process == nullptr) {
        return kFailed;
    }
    uint64_t protectedAt = record.address;
    bool indirect = record.indirect;
    if (record.place != 0) {
        // An expression resolves first: the page made writable is the one
        // written, and a place that does not resolve is touched nowhere.
        if (target.resolver == nullptr || record.place > target.resolver->places().size()) {
            return kFailed;
        }
        const PlaceResult place = target.resolver->resolve(record.place, *process);
        if (!place.ok()) {
            return kFailed;
        }
        protectedAt = place.address;
        indirect = false;
    }
    if (!wantsProtection(protectedAt, ntFamily)) {
        return pointerAndMove(*process, protectedAt, indirect, move);
    }
    // An indirect entry reads its pointer on the protected page; a write needs
    // it writable too, since the value may share that page.
    const size_t span = indirect ? 4 : size;
    PageKnowledge* pages = target.pages;
    if (pages != nullptr && pages->allows(protectedAt, span, access)) {
        const int32_t result = pointerAndMove(*process, protectedAt, indirect, move);
        if (result == kDone) {
            return result;
        }
        pages->forget(protectedAt, span);
    }
    // The full sequence: for an indirect entry the change concerns the
    // pointer's page, and it comes before the pointer is read.
    const ProtectionGuard guard(*process, protectedAt);
    const int32_t result = pointerAndMove(*process, protectedAt, indirect, move);
    if (result == kDone && guard.changed() && pages != nullptr) {
        pages->learn(protectedAt, guard.previous());
    }
    return result;
}

} // namespace

int32_t Trainer::writeMemory(const ConfirmedAdress& record) {
    // One handle for the whole call: a target that exits meanwhile closes only after it.
    const MemoryTarget held = memoryTarget();
    const TargetView target{held.process.get(), held.resolver.get(), held.pages.get()};

    std::span<const std::byte> bytes;
    if (holdsBytes(record.valueType)) {
        bytes = std::as_const(*record.bytes).bytes();
    } else {
        bytes = std::as_bytes(std::span(record.value)).first(inlineValueWidth(record.valueType));
    }
    return transfer(target, EntryPlace(record), isNtFamily.load() != 0, PageAccess::Write, bytes.size(),
                    [&](ProcessMemory& memory, uint64_t address) {
        size_t moved = 0;
        const bool ok = memory.write(address, bytes, moved);
        return transferResult(ok, moved, bytes.size());
    });
}

int32_t Trainer::readMemory(const ConfirmedAdress& source, ConfirmedAdress& destination) {
    const MemoryTarget held = memoryTarget();
    const TargetView target{held.process.get(), held.resolver.get(), held.pages.get()};

    // Take the source's place before the destination changes: they may be one record.
    const EntryPlace where(source);
    const uint8_t valueType = source.valueType;

    std::span<std::byte> bytes;
    if (holdsBytes(valueType)) {
        destination.makeBytesPrivate();
        bytes = destination.bytes->bytes();
    } else {
        bytes = std::as_writable_bytes(std::span(destination.value)).first(inlineValueWidth(valueType));
    }
    return transfer(target, where, isNtFamily.load() != 0, PageAccess::Read, bytes.size(),
                    [&](ProcessMemory& memory, uint64_t address) {
        size_t moved = 0;
        const bool ok = memory.read(address, bytes, moved);
        return transferResult(ok, moved, bytes.size());
    });
}
