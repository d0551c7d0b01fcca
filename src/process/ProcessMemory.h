#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The memory of one opened target process. Each call reports the platform's
// answer as it is; the rules (order of calls, protection, indirection, result
// codes) live in Trainer::writeMemory and Trainer::readMemory. Addresses are
// 64-bit so that a 64-bit trainer reaches any place; the entries' 32-bit
// addresses are zero-extended.
class ProcessMemory {
public:
    virtual ~ProcessMemory() = default;
    // Asks for newProtection on the page of `address`; on success `previous` holds the old one.
    [[nodiscard]] virtual bool protect(uint64_t address, uint32_t newProtection, uint32_t& previous) = 0;
    // On success `moved` is the number of bytes copied.
    [[nodiscard]] virtual bool read(uint64_t address, std::span<std::byte> out, size_t& moved) = 0;
    [[nodiscard]] virtual bool write(uint64_t address, std::span<const std::byte> in, size_t& moved) = 0;
};
