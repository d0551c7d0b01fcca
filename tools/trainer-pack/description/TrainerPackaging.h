#pragma once

#include "trainer-pack/description/TrainerDescription.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The package entries of a trainer: the archive, and the trainer extension
// when an entry's place is an address expression.
struct TrainerPayloads {
    std::vector<std::byte> archive;
    std::optional<std::string> extension; // the trainer-ext.json document
};

[[nodiscard]] TrainerPayloads assemblePayloads(const TrainerDescription& description);

// `front` (a runtime, or nothing) followed by the package: the archive as
// entry 0 ("trainer.dat"), the extension as entry 1 ("trainer-ext.json") when
// there is one. None when the whole would not fit the package's 32-bit offsets.
[[nodiscard]] std::optional<std::vector<std::byte>> packagePayloads(std::span<const std::byte> front,
                                                                    const TrainerPayloads& payloads);

// The name of package entry 0 in the packages that build writes.
inline constexpr const char* kArchiveEntryName = "trainer.dat";
