#pragma once

#include "model/AddressExpression.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>

class ProcessMemory;

// Offset of the first match of `pattern` in `haystack`, or none. A pattern of
// wildcards only, or whose flags do not fit its bytes, matches nothing.
[[nodiscard]] std::optional<size_t> findPattern(std::span<const uint8_t> haystack, const BytePattern& pattern);

struct ScanResult {
    std::optional<uint64_t> match;
    bool stopped = false; // a stop request ended the search before the end of the range
};

// The first match of `pattern` that lies wholly in [begin, begin + size) of the
// target's memory. Only committed regions that may be read are read, looked at
// first: a guard page is never touched (a read would spring the game's trap).
// They are read in chunks, so a match that spans two reads is found; pages
// that cannot be read after all are passed over. A stop request ends the
// search between two reads.
[[nodiscard]] ScanResult scanMemory(ProcessMemory& memory, uint64_t begin, uint64_t size, const BytePattern& pattern,
                                    const std::stop_token& stop);
// The first match of `pattern` anywhere in the target's memory between
// `lowest` and `highest` (aob(*, ...)): every committed region that may be
// read, executable or not, looked at first. Code a .NET or Mono game compiles
// at run time lies in executable regions outside every module, so those are
// searched first, then the others in address order; at most `budgetBytes` are
// read in all (a game's heaps can be many gigabytes), so a pattern that only
// data beyond the budget holds is not found. Stoppable like scanMemory.
[[nodiscard]] ScanResult scanProcess(ProcessMemory& memory, uint64_t lowest, uint64_t highest,
                                     const BytePattern& pattern, uint64_t budgetBytes, const std::stop_token& stop);

// The same, to the end.
[[nodiscard]] std::optional<uint64_t> scanMemory(ProcessMemory& memory, uint64_t begin, uint64_t size,
                                                 const BytePattern& pattern);
