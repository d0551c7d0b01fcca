#pragma once

#include "process/ProcessSystem.h"
#include "process/TargetProcess.h"
#include "process/linux/GameTracer.h"
#include "process/linux/LinuxProcessMemory.h"
#include "process/linux/ProcGameCalls.h"

#include <memory>
#include <variant>

class StatusLine;

// The game opened on Linux: its memory and modules (LinuxProcessMemory),
// its threads (GameTracer), and a wait for its end on its pidfd.
class LinuxTargetProcess final : public TargetProcess {
public:
    // Opens process `pid` to read and write its memory and to wait for its
    // end: a pidfd first (it names this very process from here on), then
    // /proc/PID/mem, which the kernel grants only to those who may trace it.
    // The refusal carries errno and strerror's text; the caller explains it.
    [[nodiscard]] static std::variant<std::shared_ptr<LinuxTargetProcess>, SystemError>
    open(int pid, unsigned pointerBytes, StatusLine* status);

    LinuxTargetProcess(std::shared_ptr<ProcGameCalls> calls, std::shared_ptr<GameTracer> tracer,
                       unsigned pointerBytes, StatusLine* status);

    [[nodiscard]] bool protect(uint64_t address, uint32_t newProtection, uint32_t& previous) override {
        return memory_.protect(address, newProtection, previous);
    }
    [[nodiscard]] bool read(uint64_t address, std::span<std::byte> out, size_t& moved) override {
        return memory_.read(address, out, moved);
    }
    [[nodiscard]] bool write(uint64_t address, std::span<const std::byte> in, size_t& moved) override {
        return memory_.write(address, in, moved);
    }
    [[nodiscard]] bool query(uint64_t address, MemoryRegion& region) override { return memory_.query(address, region); }
    [[nodiscard]] bool allocate(uint64_t address, uint64_t size, uint32_t protection, uint64_t& allocated) override {
        return memory_.allocate(address, size, protection, allocated);
    }
    void flushInstructions(uint64_t address, uint64_t size) override { memory_.flushInstructions(address, size); }
    [[nodiscard]] std::optional<std::vector<TargetModule>> modules() override { return memory_.modules(); }
    [[nodiscard]] unsigned pointerBytes() override { return pointerBytes_; }
    // Waits on the pidfd and on an eventfd that a stop request sets.
    [[nodiscard]] TargetWait waitForExit(std::stop_token stop) override;

    // The game's threads held still while its code is rewritten, and let go
    // (TargetThreads, through its GameTracer): on one thread of ours.
    [[nodiscard]] bool hold(std::vector<uint64_t>& instructionPointers) { return tracer_->hold(instructionPointers); }
    void release() { tracer_->release(); }
    [[nodiscard]] int pid() const { return calls_->pid(); }

private:
    std::shared_ptr<ProcGameCalls> calls_;
    std::shared_ptr<GameTracer> tracer_;
    LinuxProcessMemory memory_;
    unsigned pointerBytes_;
};
