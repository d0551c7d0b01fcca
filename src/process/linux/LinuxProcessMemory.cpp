#include "process/linux/LinuxProcessMemory.h"

#include "model/WindowServices.h"
#include "process/linux/MapsModules.h"
#include "process/linux/MapsRegions.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr uint64_t kGranularity = 0x10000; // as Windows allocates, and above mmap's lowest address
constexpr uint64_t kBelow4GiB = uint64_t{1} << 32;

// Reads the headers of images from the game's own memory.
class MemoryHeaders final : public ImageHeaders {
public:
    explicit MemoryHeaders(GameCalls& calls) : calls_(calls) {}
    [[nodiscard]] std::optional<PeImage> at(const MapsEntry& entry) override {
        std::array<std::byte, kPeHeaderBytes> bytes{};
        const size_t size = std::min<uint64_t>(bytes.size(), entry.end - entry.start);
        int error = 0;
        const ssize_t got = calls_.read(entry.start, std::span(bytes).first(size), error);
        if (got <= 0) {
            return std::nullopt;
        }
        return parsePeHeader(std::span(bytes).first(static_cast<size_t>(got)));
    }

private:
    GameCalls& calls_;
};

int protOf(uint32_t protection) {
    switch (protection & 0xFF) {
    case 0x02:
        return PROT_READ;
    case 0x04:
    case 0x08:
        return PROT_READ | PROT_WRITE;
    case 0x10:
        return PROT_EXEC;
    case 0x20:
        return PROT_READ | PROT_EXEC;
    case 0x40:
    case 0x80:
        return PROT_READ | PROT_WRITE | PROT_EXEC;
    default:
        return PROT_NONE;
    }
}

uint64_t alignUp(uint64_t value) { return (value + kGranularity - 1) & ~(kGranularity - 1); }

// The lowest gap below 4 GiB that holds `size` bytes from a granule, or 0.
uint64_t lowGap(const std::vector<MapsEntry>& maps, uint64_t size) {
    uint64_t from = kGranularity;
    for (const MapsEntry& entry : maps) {
        const uint64_t start = alignUp(from);
        if (start >= kBelow4GiB || kBelow4GiB - start < size) {
            return 0;
        }
        if (entry.start >= start + size) {
            return start;
        }
        from = std::max(from, entry.end);
    }
    const uint64_t start = alignUp(from);
    return start < kBelow4GiB && kBelow4GiB - start >= size ? start : 0;
}

} // namespace

LinuxProcessMemory::LinuxProcessMemory(std::shared_ptr<GameCalls> calls, StatusLine* status)
    : calls_(std::move(calls)), status_(status) {}

bool LinuxProcessMemory::protect(uint64_t address, uint32_t /*newProtection*/, uint32_t& previous) {
    const std::optional<std::vector<MapsEntry>> entries = mapsUpTo(address);
    if (!entries) {
        return false;
    }
    const auto entry = std::ranges::partition_point(*entries, [&](const MapsEntry& e) { return e.end <= address; });
    if (entry == entries->end() || entry->start > address || !entry->readable) {
        return false;
    }
    previous = pageProtection(*entry);
    return true;
}

bool LinuxProcessMemory::read(uint64_t address, std::span<std::byte> out, size_t& moved) {
    moved = 0;
    int error = 0;
    const ssize_t got = calls_->read(address, out, error);
    if (got < 0) {
        return false;
    }
    moved = static_cast<size_t>(got);
    return moved == out.size();
}

bool LinuxProcessMemory::write(uint64_t address, std::span<const std::byte> in, size_t& moved) {
    moved = 0;
    int error = 0;
    const ssize_t plain = calls_->write(address, in, error);
    if (plain < 0 && error != EFAULT) {
        return false; // the game has gone, or may not be written at all
    }
    const size_t done = plain < 0 ? 0 : static_cast<size_t>(plain);
    moved = done;
    if (done == in.size()) {
        return true;
    }
    // The rest lies on pages that refuse a plain write.
    const uint64_t rest = address + done;
    const std::span<const std::byte> left = in.subspan(done);
    if (!mayWriteThrough(rest, left.size())) {
        return false;
    }
    ssize_t forced = calls_->writeThrough(rest, left, error);
    if (forced < 0 && error == EIO) {
        // The pages are there and ours to write: the kernel refuses forced
        // writes, unless perhaps to the game's tracer.
        forced = calls_->writeThroughTraced(rest, left, error);
        // Unless the pages went meanwhile, which fails the same way.
        if (forced < 0 && error == EIO && mayWriteThrough(rest, left.size())) {
            sayForcedWritesRefused();
        }
    }
    if (forced > 0) {
        moved += static_cast<size_t>(forced);
    }
    return moved == in.size();
}

bool LinuxProcessMemory::mayWriteThrough(uint64_t address, size_t size) {
    if (size == 0 || address > UINT64_MAX - size) {
        return false;
    }
    const uint64_t end = address + size;
    const std::optional<std::vector<MapsEntry>> entries = mapsUpTo(end - 1);
    if (!entries) {
        return false;
    }
    uint64_t at = address;
    auto entry = std::ranges::partition_point(*entries, [&](const MapsEntry& e) { return e.end <= at; });
    for (; at < end; ++entry) {
        if (entry == entries->end() || entry->start > at || !entry->readable || entry->shared) {
            return false;
        }
        at = entry->end;
    }
    return true;
}

void LinuxProcessMemory::sayForcedWritesRefused() {
    if (status_ != nullptr && !refusalSaid_.exchange(true)) {
        status_->show(kForcedWritesRefused);
    }
}

bool LinuxProcessMemory::query(uint64_t address, MemoryRegion& region) {
    const std::optional<std::vector<MapsEntry>> entries = mapsUpTo(address);
    if (!entries) {
        return false;
    }
    MemoryHeaders headers(*calls_);
    const std::optional<MemoryRegion> found = regionAt(*entries, address, headers);
    if (!found) {
        return false;
    }
    region = *found;
    return true;
}

bool LinuxProcessMemory::allocate(uint64_t address, uint64_t size, uint32_t protection, uint64_t& allocated) {
    if (size == 0 || size > kUserSpaceEnd) {
        return false;
    }
    const uint64_t length = alignUp(size);
    uint64_t at = address;
    if (at == 0) {
        const std::optional<std::vector<MapsEntry>> entries = maps();
        if (!entries) {
            return false;
        }
        at = lowGap(*entries, length);
        if (at == 0) {
            return false;
        }
    }
    if (at % kGranularity != 0 || at >= kUserSpaceEnd || kUserSpaceEnd - at < length) {
        return false;
    }
    if (!calls_->mapAt(at, length, protOf(protection))) {
        return false;
    }
    allocated = at;
    return true;
}

void LinuxProcessMemory::flushInstructions(uint64_t /*address*/, uint64_t /*size*/) {}

std::optional<std::vector<TargetModule>> LinuxProcessMemory::modules() {
    const std::optional<std::vector<MapsEntry>> entries = maps();
    if (!entries) {
        return std::nullopt;
    }
    MemoryHeaders headers(*calls_);
    return modulesOf(*entries, headers);
}

std::optional<std::vector<MapsEntry>> LinuxProcessMemory::maps() {
    std::optional<std::string> text = calls_->maps();
    if (!text) {
        return std::nullopt;
    }
    return parseMaps(*text);
}

std::optional<std::vector<MapsEntry>> LinuxProcessMemory::mapsUpTo(uint64_t address) {
    std::optional<std::string> text = calls_->mapsUpTo(address);
    if (!text) {
        return std::nullopt;
    }
    return parseMaps(*text);
}
