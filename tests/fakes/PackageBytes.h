#pragma once

#include "model/PackageFormat.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Lays out package bytes field by field, so that a test can write any
// trailer, sound or damaged.
struct PackageBytes {
    std::vector<std::byte> bytes;

    PackageBytes& filler(size_t count, uint8_t value = 0xCC) {
        bytes.insert(bytes.end(), count, std::byte{value});
        return *this;
    }
    PackageBytes& i32(int32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<std::byte>((static_cast<uint32_t>(value) >> shift) & 0xFFu));
        }
        return *this;
    }
    PackageBytes& text(std::string_view s) {
        for (char c : s) {
            bytes.push_back(static_cast<std::byte>(c));
        }
        return *this;
    }
    // One directory record with its true name length.
    PackageBytes& record(int32_t offset, int32_t size, std::string_view name) {
        return i32(offset).i32(size).text(name).i32(static_cast<int32_t>(name.size()));
    }
    PackageBytes& marker() { return text(kPackageMarker); }
};
