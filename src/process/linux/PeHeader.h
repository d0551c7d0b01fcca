#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// What the headers at the start of a mapped PE image say about it.
struct PeImage {
    static constexpr uint16_t kMachineI386 = 0x014C;
    static constexpr uint16_t kMachineAmd64 = 0x8664;
    static constexpr uint16_t kMachineArm64 = 0xAA64;

    uint16_t machine = 0;
    uint32_t sizeOfImage = 0; // bytes from the image's base, as the loader lays it out
    bool dll = false;         // IMAGE_FILE_DLL: a library, not a program

    // 4 for a 32-bit image, 8 for a 64-bit one, 0 for a machine we do not know.
    [[nodiscard]] unsigned pointerBytes() const;
    friend bool operator==(const PeImage&, const PeImage&) = default;
};

// How many bytes from an image's start parsePeHeader looks at, at most: the
// headers of every image fit in its first page.
inline constexpr size_t kPeHeaderBytes = 4096;

// The headers of the image whose first bytes are `bytes`; none when they are
// not a PE image's (no "MZ", no "PE\0\0" where the DOS header points, an
// optional header of neither kind, a size of 0, or anything past `bytes`).
[[nodiscard]] std::optional<PeImage> parsePeHeader(std::span<const std::byte> bytes);
