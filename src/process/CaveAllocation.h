#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

class ProcessMemory;

// Memory for a code cave in the game, read-write-execute, `size` bytes or more.
struct AllocatedCave {
    uint64_t address = 0;
    uint64_t size = 0;
};

// The allocation granularity of Windows: an allocation at a chosen address starts on it.
inline constexpr uint64_t kAllocationGranularity = 0x10000;

// Allocates a cave for code whose sites lie at `sites`. For
// 64-bit code the cave lies where a rel32 jump from every site reaches all of
// it (within +-2 GiB): the free regions of the game's address space in that
// window are looked at, nearest to the sites first, and one is taken. There
// is no fallback to an address out of reach: when nothing in reach is free,
// the answer is why. 32-bit code takes any address the system gives below
// 4 GiB, and a 64-bit cave with no sites (memory that no code reaches
// relatively) any address the system gives. Memory it is given and refuses goes back at once. The message is for
// the player ("нет свободной памяти ..."). It may query thousands of regions:
// call it outside the model's lock.
[[nodiscard]] std::variant<AllocatedCave, std::string> allocateCave(ProcessMemory& memory,
                                                                    std::span<const uint64_t> sites, uint64_t size,
                                                                    unsigned bits);
