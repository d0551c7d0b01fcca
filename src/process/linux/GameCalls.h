#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>

// The system calls that reach one game process, as the memory backend makes
// them. Each reports the kernel's answer as it is (a count of bytes, or -1
// with errno in `error`); the rules (which call when, what may be written
// through protection, what the player is told) live in LinuxProcessMemory.
class GameCalls {
public:
    virtual ~GameCalls() = default;
    // process_vm_readv: fails on a page that allows no reading; stops at the first such page.
    virtual ssize_t read(uint64_t address, std::span<std::byte> out, int& error) = 0;
    // process_vm_writev: fails on a page that allows no writing.
    virtual ssize_t write(uint64_t address, std::span<const std::byte> in, int& error) = 0;
    // A write through /proc/PID/mem, which goes through page protection
    // unless the kernel refuses forced writes.
    virtual ssize_t writeThrough(uint64_t address, std::span<const std::byte> in, int& error) = 0;
    // The same while the game is traced by the calling thread, which a
    // kernel that allows forced writes only to a tracer accepts.
    virtual ssize_t writeThroughTraced(uint64_t address, std::span<const std::byte> in, int& error) = 0;
    // /proc/PID/maps, whole; none when it cannot be read (the game has gone).
    virtual std::optional<std::string> maps() = 0;
    // Its first lines, up to one of a mapping that starts past `address`
    // (all of it when none does): what a lookup at `address` needs.
    virtual std::optional<std::string> mapsUpTo(uint64_t address) = 0;
    // A private anonymous mapping of `size` bytes of `prot` (PROT_*) made
    // exactly at `address` by the game itself, never over anything mapped
    // there (MAP_FIXED_NOREPLACE). False when it is not there afterwards.
    virtual bool mapAt(uint64_t address, uint64_t size, int prot) = 0;
};
