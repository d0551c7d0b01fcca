#pragma once

#include "process/ProcessMemory.h"

#include <cstdint>

// Changes the protection of the page of `address` for the life of the guard
// and puts the previous one back afterwards, when the change succeeded.
class ProtectionGuard {
public:
    static constexpr uint32_t kExecuteReadWrite = 0x40; // PAGE_EXECUTE_READWRITE

    ProtectionGuard(ProcessMemory& process, uint64_t address) : process_(process), address_(address) {
        changed_ = process_.protect(address_, kExecuteReadWrite, previous_);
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
    [[nodiscard]] uint64_t address() const { return address_; }

private:
    ProcessMemory& process_;
    uint64_t address_;
    uint32_t previous_ = 0;
    bool changed_ = false;
};
