#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Writes the integers and strings of a trainer archive into memory, in the
// form ArchiveReader reads. Strings are written as single bytes with the
// shortest length prefix.
class ArchiveWriter {
public:
    void writeU8(uint8_t v) { bytes_.push_back(static_cast<std::byte>(v)); }
    void writeU16(uint16_t v);
    void writeU32(uint32_t v);
    void writeI32(int32_t v) { writeU32(static_cast<uint32_t>(v)); }
    void writeBytes(std::span<const std::byte> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    void writeString(std::string_view text);

    [[nodiscard]] const std::vector<std::byte>& bytes() const { return bytes_; }
    [[nodiscard]] std::vector<std::byte> take() { return std::move(bytes_); }

private:
    std::vector<std::byte> bytes_;
};
