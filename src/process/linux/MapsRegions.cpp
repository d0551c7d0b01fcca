#include "process/linux/MapsRegions.h"

#include <algorithm>

namespace {

constexpr uint32_t kNoAccess = 0x01;
constexpr uint32_t kReadOnly = 0x02;
constexpr uint32_t kReadWrite = 0x04;
constexpr uint32_t kExecute = 0x10;
constexpr uint32_t kExecuteRead = 0x20;
constexpr uint32_t kExecuteReadWrite = 0x40;

struct ImageRange {
    uint64_t base = 0;
    uint64_t end = 0;
};

// The image that the mapping at `at` may belong to: the nearest mapping at
// or before it that starts a file from its offset 0 (the sections that
// follow an image's headers are either its own file at other offsets, or
// anonymous), when its headers are a PE image's.
std::optional<ImageRange> imageBefore(std::span<const MapsEntry> maps, size_t at, ImageHeaders& headers) {
    for (size_t i = at + 1; i-- > 0;) {
        const MapsEntry& entry = maps[i];
        if (entry.offset != 0 || !entry.fileBacked()) {
            continue;
        }
        if (!mayStartImage(entry)) {
            return std::nullopt;
        }
        const std::optional<PeImage> image = headers.at(entry);
        if (!image) {
            return std::nullopt;
        }
        return ImageRange{entry.start, entry.start + image->sizeOfImage};
    }
    return std::nullopt;
}

} // namespace

uint32_t pageProtection(const MapsEntry& entry) {
    // x86 pages that may be written may be read.
    if (entry.writable) {
        return entry.executable ? kExecuteReadWrite : kReadWrite;
    }
    if (entry.readable) {
        return entry.executable ? kExecuteRead : kReadOnly;
    }
    return entry.executable ? kExecute : kNoAccess;
}

std::optional<MemoryRegion> regionAt(std::span<const MapsEntry> maps, uint64_t address, ImageHeaders& headers) {
    if (address >= kUserSpaceEnd) {
        return std::nullopt;
    }
    const auto holder = std::ranges::partition_point(maps, [&](const MapsEntry& e) { return e.end <= address; });
    MemoryRegion region;
    if (holder == maps.end() || holder->start > address) {
        region.base = holder == maps.begin() ? 0 : std::prev(holder)->end;
        const uint64_t end = holder == maps.end() ? kUserSpaceEnd : std::min(holder->start, kUserSpaceEnd);
        region.size = end - region.base;
        region.state = MemoryRegion::kFree;
        return region;
    }

    const MapsEntry& entry = *holder;
    uint64_t begin = entry.start;
    uint64_t end = entry.end;
    const std::optional<ImageRange> image =
        imageBefore(maps, static_cast<size_t>(holder - maps.begin()), headers);
    if (image && address < image->end) {
        begin = std::max(begin, image->base);
        end = std::min(end, image->end);
        region.type = MemoryRegion::kImage;
        region.allocationBase = image->base;
    } else {
        // The kernel joins an image's last anonymous pages with anonymous memory right after it.
        if (image && image->end > begin) {
            begin = image->end;
        }
        region.type = entry.fileBacked() ? MemoryRegion::kMapped : MemoryRegion::kPrivate;
        region.allocationBase = begin;
    }
    region.base = begin;
    region.size = end - begin;
    if (entry.readable || entry.writable || entry.executable) {
        region.state = MemoryRegion::kCommit;
        region.protection = pageProtection(entry);
    } else {
        region.state = MemoryRegion::kReserve;
    }
    return region;
}
