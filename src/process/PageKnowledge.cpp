#include "process/PageKnowledge.h"

namespace {

constexpr uint32_t kNoAccess = 0x01;
constexpr uint32_t kReadOnly = 0x02;
constexpr uint32_t kReadWrite = 0x04;
constexpr uint32_t kWriteCopy = 0x08;
constexpr uint32_t kExecuteRead = 0x20;
constexpr uint32_t kExecuteReadWrite = 0x40;
constexpr uint32_t kExecuteWriteCopy = 0x80;
constexpr uint32_t kGuard = 0x100;
constexpr uint32_t kBaseProtection = 0xFF; // without the guard, no-cache and write-combine modifiers

constexpr auto kRead = static_cast<uint8_t>(PageAccess::Read);
constexpr auto kWrite = static_cast<uint8_t>(PageAccess::Write);
constexpr uint64_t kAccessBits = 3;
constexpr uint64_t kCode = 4;
constexpr unsigned kPageBitsShift = 3;

// The pages one query or change covers, at most the whole table: beyond that
// the knowledge cannot hold every page at once anyway.
bool pageRange(uint64_t address, size_t size, uint64_t& first, uint64_t& last) {
    first = address >> PageKnowledge::kPageShift;
    const uint64_t end = size == 0 ? address : address + (size - 1);
    if (end < address) {
        return false; // runs past the end of the address space
    }
    last = end >> PageKnowledge::kPageShift;
    return last - first < PageKnowledge::kSlots;
}

// Empties `slot` if it holds `page`: another page that took the slot meanwhile stays.
void clearPage(std::atomic<uint64_t>& slot, uint64_t page) {
    uint64_t held = slot.load(std::memory_order_relaxed);
    while (held != 0 && held >> kPageBitsShift == page && !slot.compare_exchange_weak(held, 0, std::memory_order_relaxed)) {
    }
}

} // namespace

uint8_t PageKnowledge::accessesOf(uint32_t protection) {
    if ((protection & kGuard) != 0) {
        return 0; // the first touch of a guard page faults in the game
    }
    switch (protection & kBaseProtection) {
    case kReadOnly:
    case kExecuteRead:
        return kRead;
    case kReadWrite:
    case kWriteCopy:
    case kExecuteReadWrite:
    case kExecuteWriteCopy:
        return kRead | kWrite;
    case kNoAccess:
    default:
        return 0;
    }
}

bool PageKnowledge::executes(uint32_t protection) {
    switch (protection & kBaseProtection) {
    case 0x10: // PAGE_EXECUTE
    case kExecuteRead:
    case kExecuteReadWrite:
    case kExecuteWriteCopy:
        return true;
    default:
        return false;
    }
}

size_t PageKnowledge::slotOf(uint64_t page) {
    // Fibonacci hashing: neighbouring pages land in scattered slots.
    constexpr unsigned kSlotBits = 10;
    static_assert(size_t{1} << kSlotBits == kSlots);
    return static_cast<size_t>((page * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits));
}

void PageKnowledge::learn(uint64_t address, uint32_t previous) {
    const uint64_t page = address >> kPageShift;
    const uint8_t accesses = accessesOf(previous);
    std::atomic<uint64_t>& slot = slots_[slotOf(page)];
    if (accesses != 0) {
        slot.store(page << kPageBitsShift | (executes(previous) ? kCode : 0) | accesses, std::memory_order_relaxed);
        return;
    }
    clearPage(slot, page); // nothing allowed: the page is as good as unknown
}

bool PageKnowledge::allows(uint64_t address, size_t size, PageAccess access) const {
    uint64_t first = 0;
    uint64_t last = 0;
    if (!pageRange(address, size, first, last)) {
        return false;
    }
    const auto wanted = static_cast<uint8_t>(access);
    for (uint64_t page = first; page <= last; ++page) {
        const uint64_t held = slots_[slotOf(page)].load(std::memory_order_relaxed);
        if (held >> kPageBitsShift != page || (held & kAccessBits & wanted) == 0) {
            return false;
        }
    }
    return true;
}

bool PageKnowledge::knownData(uint64_t address, size_t size) const {
    uint64_t first = 0;
    uint64_t last = 0;
    if (!pageRange(address, size, first, last)) {
        return false;
    }
    for (uint64_t page = first; page <= last; ++page) {
        const uint64_t held = slots_[slotOf(page)].load(std::memory_order_relaxed);
        if (held >> kPageBitsShift != page || (held & kCode) != 0) {
            return false;
        }
    }
    return true;
}

void PageKnowledge::forget(uint64_t address, size_t size) {
    uint64_t first = 0;
    uint64_t last = 0;
    if (!pageRange(address, size, first, last)) {
        last = first; // at least the page of the address
    }
    for (uint64_t page = first; page <= last; ++page) {
        clearPage(slots_[slotOf(page)], page);
    }
}
