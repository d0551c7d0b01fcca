// Trainer::writeMemory and Trainer::readMemory: one entry's bytes between the
// trainer and the target process.
#include "model/Trainer.h"
#include "process/ProcessMemory.h"

#include <array>
#include <span>
#include <utility>

namespace {

constexpr uint32_t kPageExecuteReadWrite = 0x40;
constexpr uint32_t kHighAddresses = 0x80000000u;
constexpr int32_t kFailed = 0;
constexpr int32_t kShortTransfer = -10;
constexpr int32_t kDone = 1;

// Page protection is changed below 0x80000000 on every system and everywhere on
// the NT family; the shared high region of the 95/98/Me family is left alone.
bool wantsProtection(uint32_t address, bool ntFamily) {
    return address < kHighAddresses || ntFamily;
}

// Changes the protection of the page of `address` for the life of the guard
// and puts the previous one back afterwards, when the change succeeded.
class ProtectionGuard {
public:
    ProtectionGuard(ProcessMemory* process, uint32_t address, bool wanted) : process_(process), address_(address) {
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
    uint32_t address_;
    uint32_t previous_ = 0;
    bool changed_ = false;
};

// The place to transfer at: the entry's address, or for an indirect entry the
// 32-bit pointer stored there (one level only). False when the pointer cannot be read.
bool resolveAddress(ProcessMemory& process, uint32_t entryAddress, bool indirect, uint64_t& address) {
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

} // namespace

int32_t Trainer::writeMemory(const ConfirmedAdress& record) {
    // One handle for the whole call: a target that exits meanwhile closes only after it.
    const std::shared_ptr<ProcessMemory> process = processHandle();
    const ProtectionGuard guard(process.get(), record.address, wantsProtection(record.address, isNtFamily.load() != 0));

    std::span<const std::byte> bytes;
    if (holdsBytes(record.valueType)) {
        bytes = std::as_const(*record.bytes).bytes();
    } else {
        bytes = std::as_bytes(std::span(record.value)).first(inlineValueWidth(record.valueType));
    }
    if (!process) {
        return kFailed;
    }
    uint64_t address = 0;
    if (!resolveAddress(*process, record.address, record.indirect(), address)) {
        return kFailed;
    }
    size_t moved = 0;
    const bool ok = process->write(address, bytes, moved);
    return transferResult(ok, moved, bytes.size());
}

int32_t Trainer::readMemory(const ConfirmedAdress& source, ConfirmedAdress& destination) {
    const std::shared_ptr<ProcessMemory> process = processHandle();
    const ProtectionGuard guard(process.get(), source.address, wantsProtection(source.address, isNtFamily.load() != 0));

    // Read the source's fields before the destination changes: they may be one record.
    const uint8_t valueType = source.valueType;
    const uint32_t entryAddress = source.address;
    const bool indirect = source.indirect();

    std::span<std::byte> bytes;
    if (holdsBytes(valueType)) {
        destination.makeBytesPrivate();
        bytes = destination.bytes->bytes();
    } else {
        bytes = std::as_writable_bytes(std::span(destination.value)).first(inlineValueWidth(valueType));
    }
    if (!process) {
        return kFailed;
    }
    uint64_t address = 0;
    if (!resolveAddress(*process, entryAddress, indirect, address)) {
        return kFailed;
    }
    size_t moved = 0;
    const bool ok = process->read(address, bytes, moved);
    return transferResult(ok, moved, bytes.size());
}
