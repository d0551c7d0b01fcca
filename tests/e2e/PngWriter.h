#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace e2e {

// A PNG file of 8-bit RGB pixels given row by row, top row first. The data is
// deflated with the fixed code and only two kinds of match (a run of one byte,
// the same bytes a row up), which is all that window pictures need.
[[nodiscard]] std::vector<uint8_t> encodePng(uint32_t width, uint32_t height, std::span<const uint8_t> rgb);

} // namespace e2e
