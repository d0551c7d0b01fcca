#pragma once

#include "process/TargetProcess.h"
#include "process/win32/Win32ProcessMemory.h"

// The target opened with every access right: its memory through
// Win32ProcessMemory, and a wait for its end. The handle closes with the object.
class Win32TargetProcess final : public TargetProcess {
public:
    explicit Win32TargetProcess(ProcessHandle process) noexcept;

    [[nodiscard]] bool protect(uint64_t address, uint32_t newProtection, uint32_t& previous) override;
    [[nodiscard]] bool read(uint64_t address, std::span<std::byte> out, size_t& moved) override;
    [[nodiscard]] bool write(uint64_t address, std::span<const std::byte> in, size_t& moved) override;
    // Waits on the process and on an event that a stop request sets.
    [[nodiscard]] TargetWait waitForExit(std::stop_token stop) override;

private:
    Win32ProcessMemory memory_;
};
