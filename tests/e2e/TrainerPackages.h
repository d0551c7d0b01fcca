#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// The trainer archive of a description (UTF-8 JSON as trainer-pack reads it),
// texts in code page 1251. Empty, with `error` set, when the description is refused.
// Only the archive: entries with an address expression hold address 0 there.
[[nodiscard]] std::vector<std::byte> archiveFor(std::string_view json, std::string& error);
// The runtime with `archive` appended as package entry 0: a finished trainer.
[[nodiscard]] std::vector<std::byte> packagedTrainer(std::span<const std::byte> runtime,
                                                     std::span<const std::byte> archive);
// The runtime with the whole trainer of a description appended, as
// trainer-pack build --runtime makes it: the archive as package entry 0 and,
// when an entry's address is an expression, the trainer extension as entry 1.
// Empty, with `error` set, when the description is refused.
[[nodiscard]] std::vector<std::byte> packagedTrainer(std::span<const std::byte> runtime, std::string_view json,
                                                     std::string& error);

[[nodiscard]] std::vector<std::byte> readFileBytes(const std::filesystem::path& file);
[[nodiscard]] bool writeFileBytes(const std::filesystem::path& file, std::span<const std::byte> bytes);

} // namespace e2e
