#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// One region of a target's address space: pages from `base` that share their
// state, protection and type (what VirtualQueryEx reports).
struct MemoryRegion {
    static constexpr uint32_t kCommit = 0x1000;  // MEM_COMMIT
    static constexpr uint32_t kReserve = 0x2000; // MEM_RESERVE
    static constexpr uint32_t kFree = 0x10000;   // MEM_FREE
    static constexpr uint32_t kImage = 0x1000000; // MEM_IMAGE: a mapped executable or library
    static constexpr uint32_t kMapped = 0x40000;  // MEM_MAPPED
    static constexpr uint32_t kPrivate = 0x20000; // MEM_PRIVATE

    uint64_t base = 0;
    uint64_t size = 0;
    uint64_t allocationBase = 0; // where the allocation (for an image, the module) begins
    uint32_t state = kFree;
    uint32_t protection = 0; // PAGE_* of the region's pages; 0 when not committed
    uint32_t type = 0;
};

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
    // The region that holds `address`; false when the system cannot say (past the end of the address space).
    [[nodiscard]] virtual bool query(uint64_t address, MemoryRegion& region) = 0;
    // Reserves and commits `size` bytes of `protection` exactly at `address`
    // (a multiple of the allocation granularity), or anywhere when `address`
    // is 0; on success `allocated` is where. A memory that cannot allocate
    // (a test's stand-in) refuses; a wrapper must pass it on.
    [[nodiscard]] virtual bool allocate(uint64_t address, uint64_t size, uint32_t protection, uint64_t& allocated) {
        static_cast<void>(address), static_cast<void>(size), static_cast<void>(protection), static_cast<void>(allocated);
        return false;
    }
    // Gives back the whole allocation that allocate() made at `address`.
    [[nodiscard]] virtual bool deallocate(uint64_t address) {
        static_cast<void>(address);
        return false;
    }
    // Makes the processor see code just written at [address, address + size).
    virtual void flushInstructions(uint64_t address, uint64_t size) {
        static_cast<void>(address), static_cast<void>(size);
    }
};

// Reads all of `out` at `address`: false when the read fails or comes short.
[[nodiscard]] inline bool readWhole(ProcessMemory& memory, uint64_t address, std::span<std::byte> out) {
    size_t moved = 0;
    return memory.read(address, out, moved) && moved == out.size();
}
