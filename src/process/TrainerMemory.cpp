// Trainer::writeMemory and Trainer::readMemory: one entry's bytes between the
// trainer and the target process.
#include "model/Trainer.h"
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
    ProtectionGuard(ProcessMemory* process, uint64_t address, bool wanted) : process_(process), address_(address) {
        changed_ = wanted && process_ != nullptr && process_->protect(address_, kPageExecuteReadWrite, previous_);
    }
    ~ProtectionGuard() {
        if (changed_) {
            uint32_t scratch = 0;
            (void)process_->protect(address_, previous_, scratch);
        }
    }
    ProtectionGuard(const ProtectionGuard&) = delete;
    ProtectionGuard& operator=(const ProtectionGuard&) = delete;

private:
    ProcessMemory* process_;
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

// One transfer between the trainer and the target: the protection step, the
// place (the fixed address, its pointer, or the entry's address expression)
// and the move itself, in the order the memory rules give.
template <typename Move>
int32_t transfer(const std::shared_ptr<ProcessMemory>& process, const std::shared_ptr<PlaceResolver>& resolver,
                 const EntryPlace& record, bool ntFamily, Move&& move) {
    if (record.place != 0) {
        // An expression resolves first: the page made writable is the one
        // written, and a place that does not resolve is touched nowhere.
        if (!process || !resolver || record.place > resolver->places().size()) {
            return kFailed;
        }
        const PlaceResult place = resolver->resolve(record.place, *process);
        if (!place.ok()) {
            return kFailed;
        }
        const ProtectionGuard guard(process.get(), place.address, wantsProtection(place.address, ntFamily));
        return move(*process, place.address);
    }
    // A fixed address: the protection step comes before the pointer is read,
    // and for an indirect entry it concerns the pointer's page.
    const ProtectionGuard guard(process.get(), record.address, wantsProtection(record.address, ntFamily));
    if (!process) {
        return kFailed;
    }
    uint64_t address = 0;
    if (!indirectAddress(*process, record.address, record.indirect, address)) {
        return kFailed;
    }
    return move(*process, address);
}

} // namespace

int32_t Trainer::writeMemory(const ConfirmedAdress& record) {
    // One handle for the whole call: a target that exits meanwhile closes only after it.
    const auto [process, resolver] = target();

    std::span<const std::byte> bytes;
    if (holdsBytes(record.valueType)) {
        bytes = std::as_const(*record.bytes).bytes();
    } else {
        bytes = std::as_bytes(std::span(record.value)).first(inlineValueWidth(record.valueType));
    }
    return transfer(process, resolver, EntryPlace(record), isNtFamily.load() != 0,
                    [&](ProcessMemory& target, uint64_t address) {
        size_t moved = 0;
        const bool ok = target.write(address, bytes, moved);
        return transferResult(ok, moved, bytes.size());
    });
}

int32_t Trainer::readMemory(const ConfirmedAdress& source, ConfirmedAdress& destination) {
    const auto [process, resolver] = target();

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
    return transfer(process, resolver, where, isNtFamily.load() != 0,
                    [&](ProcessMemory& target, uint64_t address) {
        size_t moved = 0;
        const bool ok = target.read(address, bytes, moved);
        return transferResult(ok, moved, bytes.size());
    });
}
