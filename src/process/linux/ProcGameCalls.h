#pragma once

#include "common/linux/FileDescriptor.h"
#include "process/linux/GameCalls.h"
#include "process/linux/GameTracer.h"

#include <atomic>
#include <memory>

// The system calls that reach one game, for real: process_vm_readv and
// process_vm_writev by its process id, /proc/PID/mem (opened once, so it
// stays bound to this process's memory) and ptrace through its GameTracer.
class ProcGameCalls final : public GameCalls {
public:
    // `mem`: /proc/PID/mem opened for reading and writing; `pidfd`: the game's pidfd.
    ProcGameCalls(int pid, FileDescriptor mem, FileDescriptor pidfd, std::shared_ptr<GameTracer> tracer);

    ssize_t read(uint64_t address, std::span<std::byte> out, int& error) override;
    ssize_t write(uint64_t address, std::span<const std::byte> in, int& error) override;
    ssize_t writeThrough(uint64_t address, std::span<const std::byte> in, int& error) override;
    ssize_t writeThroughTraced(uint64_t address, std::span<const std::byte> in, int& error) override;
    std::optional<std::string> maps() override;
    std::optional<std::string> mapsUpTo(uint64_t address) override;
    bool mapAt(uint64_t address, uint64_t size, int prot) override;

    [[nodiscard]] int pid() const { return pid_; }
    [[nodiscard]] int pidfd() const { return pidfd_.get(); }
    // True once the game has ended: its id may then name another process.
    [[nodiscard]] bool ended() const;

private:
    int pid_;
    FileDescriptor mem_;
    FileDescriptor pidfd_;
    std::shared_ptr<GameTracer> tracer_;
    std::atomic<uint64_t> syscallAt_{0}; // a syscall instruction found in the game, 0 until looked for
};
