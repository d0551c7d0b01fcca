#pragma once

#include "model/AddressExpression.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

class ProcessMemory;

// Offset of the first match of `pattern` in `haystack`, or none. A pattern of
// wildcards only, or whose flags do not fit its bytes, matches nothing.
[[nodiscard]] std::optional<size_t> findPattern(std::span<const uint8_t> haystack, const BytePattern& pattern);

// Address of the first match of `pattern` that lies wholly in [begin, begin + size)
// of the target's memory, or none. The range is read in chunks, so a match that
// spans two reads is found; pages that cannot be read are passed over.
[[nodiscard]] std::optional<uint64_t> scanMemory(ProcessMemory& memory, uint64_t begin, uint64_t size,
                                                 const BytePattern& pattern);
