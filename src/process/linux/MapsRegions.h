#pragma once

#include "process/ProcessMemory.h"
#include "process/linux/ImageHeaders.h"

#include <cstdint>
#include <optional>
#include <span>

// Where the address space that mmap hands out ends, unless asked for more (47 bits).
inline constexpr uint64_t kUserSpaceEnd = 0x7FFFFFFFF000;

// The region that holds `address`, in the answers the Windows query gives,
// from a process's maps (in rising order):
// - a gap between mappings is free;
// - a mapping that allows nothing is reserved (Wine holds address space so,
//   and keeps its no-access pages so too: neither may be read or taken);
// - pages of a loaded image, from its headers' mapping up to its
//   SizeOfImage, are the image's (anonymous copies of its sections too),
//   with the image's base as their allocation base;
// - any other mapping is private memory, or mapped when a file backs it.
// A region never reaches past the mapping or the image that holds `address`.
// None at or past kUserSpaceEnd.
[[nodiscard]] std::optional<MemoryRegion> regionAt(std::span<const MapsEntry> maps, uint64_t address,
                                                   ImageHeaders& headers);

// The PAGE_* protection that a mapping's permissions give; PAGE_NOACCESS for none.
[[nodiscard]] uint32_t pageProtection(const MapsEntry& entry);
