#include "process/CaveAllocation.h"

#include "process/ProcessMemory.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kExecuteReadWrite = 0x40; // PAGE_EXECUTE_READWRITE
// How far a rel32 field reaches, less room for the field's own instruction
// and the cave's length, which are checked exactly when the cave is relocated.
constexpr uint64_t kReach = 0x7FF00000;
// The lowest address Windows hands out.
constexpr uint64_t kLowest = 0x10000;
// Regions looked at and allocations tried, at most: a game maps a few
// thousand regions; a damaged answer must not keep the trainer busy.
constexpr int kMaxRegions = 1 << 16;
constexpr int kMaxTries = 32;

uint64_t alignUp(uint64_t value) {
    return (value + kAllocationGranularity - 1) & ~(kAllocationGranularity - 1);
}
uint64_t alignDown(uint64_t value) {
    return value & ~(kAllocationGranularity - 1);
}
uint64_t distance(uint64_t a, uint64_t b) {
    return a > b ? a - b : b - a;
}

std::string nothingInReach() {
    return "нет свободной памяти в пределах 2 ГБ от места вставки";
}

} // namespace

std::variant<AllocatedCave, std::string> allocateCave(ProcessMemory& memory, std::span<const uint64_t> sites,
                                                      uint64_t size, unsigned bits) {
    const uint64_t wanted = alignUp(std::max<uint64_t>(size, 1));
    if (size > kReach) {
        return nothingInReach();
    }
    uint64_t allocated = 0;
    if (sites.empty() && bits != 32) { // no code reaches it relatively: wherever the system gives
        if (!memory.allocate(0, wanted, kExecuteReadWrite, allocated)) {
            return std::string("игра не дала памяти для вставки");
        }
        return AllocatedCave{allocated, wanted};
    }
    if (bits == 32) {
        if (!memory.allocate(0, wanted, kExecuteReadWrite, allocated)) {
            return std::string("игра не дала памяти для вставки");
        }
        if (allocated > UINT32_MAX - wanted) {
            (void)memory.deallocate(allocated); // refused: nothing of ours stays in the game
            return std::string("игра дала память выше 4 ГБ");
        }
        return AllocatedCave{allocated, wanted};
    }

    // Every byte of the cave within reach of every site.
    const auto [lowSite, highSite] = std::ranges::minmax(sites);
    const uint64_t low = alignUp(std::max(kLowest, highSite > kReach ? highSite - kReach : 0));
    const uint64_t high = lowSite + kReach < lowSite ? UINT64_MAX : lowSite + kReach; // the cave's end at most
    if (high < wanted || low > high - wanted) {
        return nothingInReach();
    }
    const uint64_t lastStart = alignDown(high - wanted);

    // The free regions' starts and ends in the window, as candidate addresses.
    std::vector<uint64_t> candidates;
    uint64_t at = low;
    for (int n = 0; n < kMaxRegions && at <= lastStart; ++n) {
        MemoryRegion region;
        if (!memory.query(at, region) || region.size == 0 || region.base + region.size <= at) {
            break;
        }
        const uint64_t end = region.base + region.size < region.base ? UINT64_MAX : region.base + region.size;
        if (region.state == MemoryRegion::kFree) {
            const uint64_t first = alignUp(std::max(region.base, low));
            if (first <= lastStart && end >= wanted && first <= end - wanted) {
                candidates.push_back(first);
                const uint64_t last = std::min(alignDown(end - wanted), lastStart);
                if (last != first) {
                    candidates.push_back(last);
                }
            }
        }
        at = end;
    }
    const uint64_t middle = lowSite + (highSite - lowSite) / 2;
    std::ranges::sort(candidates, [&](uint64_t a, uint64_t b) { return distance(a, middle) < distance(b, middle); });
    for (size_t i = 0; i < candidates.size() && i < static_cast<size_t>(kMaxTries); ++i) {
        if (!memory.allocate(candidates[i], wanted, kExecuteReadWrite, allocated)) {
            continue;
        }
        if (allocated == candidates[i]) {
            return AllocatedCave{allocated, wanted};
        }
        (void)memory.deallocate(allocated); // elsewhere than asked: maybe out of reach, and not ours to keep

    }
    return nothingInReach();
}
