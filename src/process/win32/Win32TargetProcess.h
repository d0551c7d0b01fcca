#pragma once

#include "process/TargetProcess.h"
#include "process/win32/Win32ProcessMemory.h"
#include "process/win32/Win32TargetModules.h"
#include "process/win32/Win32TargetThreads.h"

// The target opened with every access right: its memory through
// Win32ProcessMemory, its modules through Win32TargetModules, its threads
// through Win32TargetThreads, and a wait for its end. The handle closes with
// the object, after every thread held is let go.
class Win32TargetProcess final : public TargetProcess {
public:
    Win32TargetProcess(ProcessHandle process, uint32_t processId) noexcept;

    [[nodiscard]] bool protect(uint64_t address, uint32_t newProtection, uint32_t& previous) override;
    [[nodiscard]] bool read(uint64_t address, std::span<std::byte> out, size_t& moved) override;
    [[nodiscard]] bool write(uint64_t address, std::span<const std::byte> in, size_t& moved) override;
    [[nodiscard]] bool query(uint64_t address, MemoryRegion& region) override { return memory_.query(address, region); }
    [[nodiscard]] bool allocate(uint64_t address, uint64_t size, uint32_t protection, uint64_t& allocated) override {
        return memory_.allocate(address, size, protection, allocated);
    }
    [[nodiscard]] bool deallocate(uint64_t address) override { return memory_.deallocate(address); }
    void flushInstructions(uint64_t address, uint64_t size) override { memory_.flushInstructions(address, size); }
    [[nodiscard]] std::optional<std::vector<TargetModule>> modules() override { return modules_.modules(); }
    [[nodiscard]] unsigned pointerBytes() override { return modules_.pointerBytes(); }
    [[nodiscard]] bool hold(std::vector<uint64_t>& instructionPointers) override {
        return threads_.hold(instructionPointers);
    }
    void release() override { threads_.release(); }
    // Waits on the process and on an event that a stop request sets.
    [[nodiscard]] TargetWait waitForExit(std::stop_token stop) override;

private:
    Win32ProcessMemory memory_;
    Win32TargetModules modules_;
    Win32TargetThreads threads_; // last: its threads are resumed before the handle closes
};
