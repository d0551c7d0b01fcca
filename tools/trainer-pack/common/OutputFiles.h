#pragma once

#include "trainer-pack/common/ExitCode.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A whole input file in memory; throws CommandFailure (FileError) when it cannot
// be read, or BadInput when it is larger than `maxBytes`.
[[nodiscard]] std::vector<std::byte> readWholeFile(const std::filesystem::path& path, uint64_t maxBytes);

// Fills a temporary file beside `target` through `fill` (which throws
// CommandFailure when it fails) and renames it over `target` only on success,
// so a failed command never leaves a partial or stale output.
void replaceFile(const std::filesystem::path& target,
                 const std::function<void(const std::filesystem::path& temporary)>& fill);

// replaceFile with these bytes, and the permissions of `permissionsOf` if given
// (a packaged trainer stays executable like its runtime).
void writeFileAtomically(const std::filesystem::path& target, std::span<const std::byte> bytes,
                         const std::optional<std::filesystem::path>& permissionsOf = std::nullopt);
