// PlaceResolver's checks of what it found, and their publishing: a short
// lock of their own, never held across a scan (PlaceResolver.h).
#include "process/PlaceResolver.h"

#include "process/PatternScan.h"
#include "process/ProcessMemory.h"

#include <span>
#include <vector>

namespace {

// Whether `pattern`'s fixed bytes are still at `match`, on readable memory
// (looked at first: a guard page is never read).
bool stillMatches(ProcessMemory& memory, uint64_t match, const BytePattern& pattern) {
    MemoryRegion region;
    if (!memory.query(match, region) || !PlaceResolver::readableRegion(region)) {
        return false;
    }
    const uint64_t end = region.base + region.size;
    if (end > region.base && match + pattern.bytes.size() > end) {
        MemoryRegion next; // the match runs on into the next region
        if (!memory.query(end, next) || !PlaceResolver::readableRegion(next)) {
            return false;
        }
    }
    std::vector<uint8_t> now(pattern.bytes.size());
    if (!readWhole(memory, match, std::as_writable_bytes(std::span(now)))) {
        return false;
    }
    for (size_t i = 0; i < now.size(); ++i) {
        if (pattern.fixed[i] != 0 && now[i] != pattern.bytes[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

void PlaceResolver::takeLosses() {
    for (uint32_t p = 0; p < places_->patterns().size(); ++p) {
        if (searchAfresh_[p].exchange(false, std::memory_order_acq_rel)) {
            searches_[p] = PatternSearch{};
        }
    }
    if (modulesLost_.exchange(false, std::memory_order_acq_rel)) {
        moduleList_.reset();
    }
}

void PlaceResolver::publishMatch(uint32_t slot, uint64_t moduleBase, uint64_t match) {
    std::lock_guard check(checkMutex_);
    const uint32_t module = places_->patterns()[slot].module;
    if (module != AddressPlaces::kWholeProcessSlot && this->moduleBase(module) != moduleBase) {
        return; // the image searched has gone meanwhile: searched again once the module is back
    }
    patternMatches_[slot].store(match, std::memory_order_release);
}

void PlaceResolver::checkModules(ProcessMemory& memory) {
    const std::lock_guard check(checkMutex_);
    bool lost = false;
    const auto forgetPattern = [&](uint32_t p) {
        patternMatches_[p].store(0, std::memory_order_release);
        searchAfresh_[p].store(true, std::memory_order_release);
        lost = true;
    };
    for (uint32_t slot = 0; slot < places_->modules().size(); ++slot) {
        const uint64_t base = moduleBase(slot);
        if (base == 0) {
            continue;
        }
        // A module's image starts at its base, committed: once it is unloaded
        // its region is free, or something else's. A library loaded again at
        // its old base is the same library, and may stay.
        MemoryRegion region;
        if (memory.query(base, region) && region.state == MemoryRegion::kCommit && region.type == MemoryRegion::kImage &&
            region.allocationBase == base) {
            continue;
        }
        moduleBases_[slot].store(0, std::memory_order_release);
        for (uint32_t p = 0; p < places_->patterns().size(); ++p) {
            if (places_->patterns()[p].module == slot) {
                forgetPattern(p);
            }
        }
        modulesLost_.store(true, std::memory_order_release);
        lost = true;
    }
    // Code compiled at run time can be freed and its memory given to
    // something else, readable all the same: a match whose region has gone,
    // may no longer be read, or no longer holds the pattern is searched anew.
    for (uint32_t p = 0; p < places_->patterns().size(); ++p) {
        const uint64_t match = patternMatch(p);
        if (places_->patterns()[p].module != AddressPlaces::kWholeProcessSlot || match == 0) {
            continue;
        }
        if (!stillMatches(memory, match, places_->patterns()[p].bytes)) {
            forgetPattern(p);
        }
    }
    if (lost) {
        resolved_.store(false, std::memory_order_release);
    }
}
