#include "process/win32/Win32ProcessMemory.h"

#include <cstdint>
#include <utility>

namespace {

// A 32-bit trainer cannot name an address above 4 GiB: refuse it rather than
// touch the wrapped-around address.
bool toPointer(uint64_t address, void*& pointer) {
    if constexpr (sizeof(uintptr_t) < sizeof(uint64_t)) {
        if (address > UINTPTR_MAX) {
            return false;
        }
    }
    pointer = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
    return true;
}

} // namespace

Win32ProcessMemory::Win32ProcessMemory(ProcessHandle process) noexcept : process_(std::move(process)) {}

bool Win32ProcessMemory::protect(uint64_t address, uint32_t newProtection, uint32_t& previous) {
    void* place = nullptr;
    if (!toPointer(address, place)) {
        return false;
    }
    DWORD old = 0;
    if (!protection_.change(place, newProtection, old)) {
        return false;
    }
    previous = old;
    return true;
}

bool Win32ProcessMemory::read(uint64_t address, std::span<std::byte> out, size_t& moved) {
    moved = 0;
    void* place = nullptr;
    if (!toPointer(address, place)) {
        return false;
    }
    SIZE_T count = 0;
    const BOOL ok = ReadProcessMemory(process_.get(), place, out.data(), out.size(), &count);
    moved = count;
    return ok != FALSE;
}

bool Win32ProcessMemory::write(uint64_t address, std::span<const std::byte> in, size_t& moved) {
    moved = 0;
    void* place = nullptr;
    if (!toPointer(address, place)) {
        return false;
    }
    SIZE_T count = 0;
    const BOOL ok = WriteProcessMemory(process_.get(), place, in.data(), in.size(), &count);
    moved = count;
    return ok != FALSE;
}

bool Win32ProcessMemory::query(uint64_t address, MemoryRegion& region) {
    void* place = nullptr;
    if (!toPointer(address, place)) {
        return false;
    }
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQueryEx(process_.get(), place, &info, sizeof info) != sizeof info) {
        return false;
    }
    region.base = reinterpret_cast<uintptr_t>(info.BaseAddress);
    region.size = info.RegionSize;
    region.allocationBase = reinterpret_cast<uintptr_t>(info.AllocationBase);
    region.state = info.State;
    region.protection = info.State == MEM_COMMIT ? info.Protect : 0;
    region.type = info.Type;
    return true;
}

bool Win32ProcessMemory::allocate(uint64_t address, uint64_t size, uint32_t protection, uint64_t& allocated) {
    void* place = nullptr;
    if (!toPointer(address, place) || size > SIZE_MAX) {
        return false;
    }
    void* const got = VirtualAllocEx(process_.get(), place, static_cast<SIZE_T>(size), MEM_RESERVE | MEM_COMMIT,
                                     protection);
    if (got == nullptr) {
        return false;
    }
    allocated = reinterpret_cast<uintptr_t>(got);
    return true;
}

bool Win32ProcessMemory::deallocate(uint64_t address) {
    void* place = nullptr;
    return toPointer(address, place) && VirtualFreeEx(process_.get(), place, 0, MEM_RELEASE) != FALSE;
}

void Win32ProcessMemory::flushInstructions(uint64_t address, uint64_t size) {
    void* place = nullptr;
    if (toPointer(address, place) && size <= SIZE_MAX) {
        static_cast<void>(FlushInstructionCache(process_.get(), place, static_cast<SIZE_T>(size)));
    }
}
