#pragma once

#include "process/ProcessMemory.h"
#include "process/TargetModules.h"
#include "process/linux/GameCalls.h"
#include "process/linux/ProcMaps.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class StatusLine;

// The memory of a game on Linux, over the system calls that reach it:
// - reads with process_vm_readv, which fails on an inaccessible page as
//   ReadProcessMemory does;
// - writes with process_vm_writev, and where that is refused (code,
//   read-only pages) through /proc/PID/mem, which writes through page
//   protection; never onto a page that allows no reading (Wine's reserved
//   address space looks so) nor into a shared mapping (a file);
// - no protection is ever changed: writes go through it, so a change is moot
//   (protect() answers with what the page allows, which is all the core
//   learns from a change);
// - regions and modules from /proc/PID/maps, with each image's headers read
//   from the game's memory;
// - allocation by an mmap that one of the game's threads makes.
// Safe to use from any thread.
class LinuxProcessMemory final : public ProcessMemory {
public:
    // The text on the status line when the kernel refuses forced writes.
    static constexpr std::string_view kForcedWritesRefused =
        "The kernel refuses writes into the game's code and read-only memory "
        "(kernel setting proc_mem.force_override): rows that change code cannot work on this system";

    // `status` (may be null) is told once, the first time the kernel refuses a forced write.
    LinuxProcessMemory(std::shared_ptr<GameCalls> calls, StatusLine* status);

    // Changes nothing: a write goes through the page's protection anyway, and
    // the page keeps the protection the game gave it. `previous` is that
    // protection, so the core learns what the page allows (and whether it is
    // code) as it does from a real change. Refused where the page allows no
    // reading (nothing is read or written there) or nothing is mapped.
    [[nodiscard]] bool protect(uint64_t address, uint32_t newProtection, uint32_t& previous) override;
    [[nodiscard]] bool read(uint64_t address, std::span<std::byte> out, size_t& moved) override;
    [[nodiscard]] bool write(uint64_t address, std::span<const std::byte> in, size_t& moved) override;
    [[nodiscard]] bool query(uint64_t address, MemoryRegion& region) override;
    // At `address`, or below 4 GiB when it is 0 (for a 32-bit game), in a gap that maps shows unmapped.
    [[nodiscard]] bool allocate(uint64_t address, uint64_t size, uint32_t protection, uint64_t& allocated) override;
    // x86 processors see code that another process wrote: nothing to do.
    void flushInstructions(uint64_t address, uint64_t size) override;

    // Every PE image mapped in the game; none when its maps cannot be read.
    [[nodiscard]] std::optional<std::vector<TargetModule>> modules();
    // The game's maps now; none when they cannot be read.
    [[nodiscard]] std::optional<std::vector<MapsEntry>> maps();
    // Its maps as far as a lookup at `address` needs them.
    [[nodiscard]] std::optional<std::vector<MapsEntry>> mapsUpTo(uint64_t address);

private:
    // True when every byte of [address, address + size) lies on private pages that may be read.
    [[nodiscard]] bool mayWriteThrough(uint64_t address, size_t size);
    void sayForcedWritesRefused();

    std::shared_ptr<GameCalls> calls_;
    StatusLine* status_;
    std::atomic<bool> refusalSaid_{false};
};
