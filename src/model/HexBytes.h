#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// "48 8B 05": bytes as the trainer extension and descriptions write them.
[[nodiscard]] std::string formatHexBytes(std::span<const uint8_t> bytes);

// Reads pairs of hexadecimal digits, with or without one space between pairs;
// none for any other text.
[[nodiscard]] std::optional<std::vector<uint8_t>> parseHexBytes(std::string_view text);
