#pragma once

#include "common/win32/ProcessHandle.h"
#include "process/ProcessMemory.h"
#include "process/win32/RemoteProtection.h"

// Another process's memory through VirtualProtectEx, ReadProcessMemory,
// WriteProcessMemory and VirtualQueryEx on a handle it owns (opened with at least
// PROCESS_VM_OPERATION, PROCESS_VM_READ and PROCESS_VM_WRITE, and SYNCHRONIZE
// so that a protection change gives up when the process ends: RemoteProtection).
class Win32ProcessMemory final : public ProcessMemory {
public:
    explicit Win32ProcessMemory(ProcessHandle process) noexcept;

    // Protection of one byte's page, i.e. of the page that holds `address`.
    [[nodiscard]] bool protect(uint64_t address, uint32_t newProtection, uint32_t& previous) override;
    // `moved` is the count the platform reported, on failure too.
    [[nodiscard]] bool read(uint64_t address, std::span<std::byte> out, size_t& moved) override;
    [[nodiscard]] bool write(uint64_t address, std::span<const std::byte> in, size_t& moved) override;
    [[nodiscard]] bool query(uint64_t address, MemoryRegion& region) override;
    [[nodiscard]] bool allocate(uint64_t address, uint64_t size, uint32_t protection, uint64_t& allocated) override;
    [[nodiscard]] bool deallocate(uint64_t address) override;
    void flushInstructions(uint64_t address, uint64_t size) override;

    // The process handle, still owned here (to wait on the process, for one).
    [[nodiscard]] HANDLE handle() const noexcept { return process_.get(); }

private:
    ProcessHandle process_;
    RemoteProtection protection_{process_.get()}; // after the handle it uses, so it goes first
};
