#include "process/linux/PeHeader.h"

namespace {

constexpr size_t kNewHeaderField = 0x3C; // e_lfanew
constexpr size_t kFileHeaderBytes = 20;
constexpr size_t kSizeOfImageField = 56; // from the optional header's start, in both kinds
constexpr uint16_t kOptionalPe32 = 0x10B;
constexpr uint16_t kOptionalPe32Plus = 0x20B;
constexpr uint16_t kFileDll = 0x2000;

uint32_t little(std::span<const std::byte> bytes, size_t at, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    }
    return value;
}

} // namespace

unsigned PeImage::pointerBytes() const {
    switch (machine) {
    case kMachineI386:
        return 4;
    case kMachineAmd64:
    case kMachineArm64:
        return 8;
    default:
        return 0;
    }
}

std::optional<PeImage> parsePeHeader(std::span<const std::byte> bytes) {
    if (bytes.size() < kNewHeaderField + 4 || bytes[0] != std::byte{'M'} || bytes[1] != std::byte{'Z'}) {
        return std::nullopt;
    }
    const size_t pe = little(bytes, kNewHeaderField, 4);
    const size_t optional = pe + 4 + kFileHeaderBytes;
    // Sizes in size_t: a header offset near 4 GiB must not wrap past the checks.
    if (pe > bytes.size() || bytes.size() - pe < 4 + kFileHeaderBytes + kSizeOfImageField + 4) {
        return std::nullopt;
    }
    if (little(bytes, pe, 4) != 0x00004550) { // "PE\0\0"
        return std::nullopt;
    }
    const uint32_t magic = little(bytes, optional, 2);
    if (magic != kOptionalPe32 && magic != kOptionalPe32Plus) {
        return std::nullopt;
    }
    PeImage image;
    image.machine = static_cast<uint16_t>(little(bytes, pe + 4, 2));
    image.dll = (little(bytes, pe + 4 + 18, 2) & kFileDll) != 0;
    image.sizeOfImage = little(bytes, optional + kSizeOfImageField, 4);
    if (image.sizeOfImage == 0) {
        return std::nullopt;
    }
    return image;
}
