#include "process/PlaceResolver.h"

#include "process/SessionCaves.h"

#include "process/PageKnowledge.h"
#include "process/PatternScan.h"
#include "process/ProcessMemory.h"
#include "process/TargetModules.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <vector>

namespace {

constexpr uint32_t kLongestWait = 8;
constexpr uint32_t kLongestProcessWait = 64;
// Where a process's own memory lies: above the first 64 KiB, which Windows
// never maps, and below the top of its user address space.
constexpr uint64_t kLowestUserAddress = 0x10000;
constexpr uint64_t kHighestUserAddress64 = 0x7FFFFFFFFFFF;

template <typename T>
std::unique_ptr<std::atomic<T>[]> zeroedAtomics(size_t count) {
    auto values = std::make_unique<std::atomic<T>[]>(count);
    for (size_t i = 0; i < count; ++i) {
        values[i].store(0, std::memory_order_relaxed);
    }
    return values;
}

// A sum of terms kept exactly: the low 64 bits and how often they wrapped
// (up for a carry, down for a borrow), so that a sum that leaves the address
// space on the way and comes back is still right, and one that ends outside
// it is known to.
struct ExactSum {
    uint64_t low = 0;
    int64_t wraps = 0;

    void add(bool negative, uint64_t value) {
        if (negative) {
            wraps -= value > low ? 1 : 0;
            low -= value;
        } else {
            low += value;
            wraps += low < value ? 1 : 0;
        }
    }
    [[nodiscard]] bool fits(uint64_t highest) const { return wraps == 0 && low <= highest; }
};

} // namespace

bool PlaceResolver::readableRegion(const MemoryRegion& region) {
    return region.state == MemoryRegion::kCommit &&
           (PageKnowledge::accessesOf(region.protection) & static_cast<uint8_t>(PageAccess::Read)) != 0;
}

bool PlaceResolver::Backoff::due() {
    if (wait > 0) {
        --wait;
        return false;
    }
    return true;
}

void PlaceResolver::Backoff::missed(uint32_t longest) {
    wait = nextWait;
    nextWait = std::min(nextWait * 2, longest);
}

PlaceResolver::PlaceResolver(std::shared_ptr<const AddressPlaces> places, std::shared_ptr<TargetModules> modules,
                             unsigned pointerBytes, const SessionCaves* symbols)
    : places_(std::move(places)), modules_(std::move(modules)), symbols_(symbols), pointerBytes_(pointerBytes == 4 ? 4 : 8),
      highest_(pointerBytes_ == 4 ? 0xFFFFFFFFu : std::numeric_limits<uint64_t>::max()),
      moduleBases_(zeroedAtomics<uint64_t>(places_->modules().size())),
      patternMatches_(zeroedAtomics<uint64_t>(places_->patterns().size())),
      moduleSizes_(places_->modules().size(), 0), searches_(places_->patterns().size()),
      searchAfresh_(std::make_unique<std::atomic<bool>[]>(places_->patterns().size())) {
    for (size_t p = 0; p < places_->patterns().size(); ++p) {
        searchAfresh_[p].store(false, std::memory_order_relaxed);
    }
    resolved_ = places_->modules().empty() && places_->patterns().empty();
}

PlaceResolver::~PlaceResolver() = default;

uint64_t PlaceResolver::moduleBase(uint32_t slot) const { return moduleBases_[slot].load(std::memory_order_acquire); }

uint64_t PlaceResolver::patternMatch(uint32_t slot) const {
    return patternMatches_[slot].load(std::memory_order_acquire);
}

bool PlaceResolver::refresh(ProcessMemory& memory, const std::stop_token& stop, RefreshWait wait) {
    std::unique_lock lock(refreshMutex_, std::defer_lock);
    if (wait == RefreshWait::Wait) {
        lock.lock();
    } else if (!lock.try_lock()) {
        return resolved();
    }
    return refreshLocked(memory, stop);
}

bool PlaceResolver::refreshLocked(ProcessMemory& memory, const std::stop_token& stop) {
    takeLosses();
    if (resolved() || !modules_) {
        return resolved();
    }
    findModules();
    const auto& patterns = places_->patterns();
    for (uint32_t slot = 0; slot < patterns.size() && !stop.stop_requested(); ++slot) {
        if (patternMatch(slot) == 0) {
            searchPattern(slot, memory, stop);
        }
    }
    // Under the check's lock: a module forgotten meanwhile is not called resolved.
    const std::lock_guard check(checkMutex_);
    bool complete = true;
    for (uint32_t slot = 0; complete && slot < places_->modules().size(); ++slot) {
        complete = moduleBase(slot) != 0;
    }
    for (uint32_t slot = 0; complete && slot < patterns.size(); ++slot) {
        complete = patternMatch(slot) != 0;
    }
    resolved_.store(complete, std::memory_order_release);
    return complete;
}

bool PlaceResolver::ownModule(const TargetModule& module) const {
    // A 32-bit game's own modules lie below 4 GiB and have 32-bit headers.
    return module.base != 0 && (module.pointerBytes == 0 || module.pointerBytes == pointerBytes_) &&
           module.size <= highest_ && module.base <= highest_ - module.size;
}

void PlaceResolver::findModules() {
    const auto& names = places_->modules();
    const auto anyMissing = [&] {
        for (uint32_t slot = 0; slot < names.size(); ++slot) {
            if (moduleBase(slot) == 0) {
                return true;
            }
        }
        return false;
    };
    // A module still missing is looked for again only every few refreshes: the
    // list costs a snapshot of the whole target.
    if (!anyMissing() || !moduleList_.due()) {
        return;
    }
    const auto loaded = modules_->modules();
    bool found = false;
    for (uint32_t slot = 0; loaded && slot < names.size(); ++slot) {
        if (moduleBase(slot) != 0) {
            continue;
        }
        const auto match = std::ranges::find_if(
            *loaded, [&](const TargetModule& m) { return ownModule(m) && foldModuleName(m.name) == names[slot]; });
        if (match != loaded->end()) {
            moduleSizes_[slot] = match->size;
            const std::lock_guard check(checkMutex_);
            moduleBases_[slot].store(match->base, std::memory_order_release);
            found = true;
        }
    }
    if (found || !anyMissing()) {
        moduleList_.reset(); // something came: what is still missing may come next
    } else {
        moduleList_.missed(kLongestWait);
    }
}

void PlaceResolver::searchPattern(uint32_t slot, ProcessMemory& memory, const std::stop_token& stop) {
    const AddressPlaces::Pattern& pattern = places_->patterns()[slot];
    if (pattern.module == AddressPlaces::kWholeProcessSlot) {
        searchProcess(slot, memory, stop);
        return;
    }
    const uint64_t base = moduleBase(pattern.module);
    if (base == 0) {
        return;
    }
    const uint64_t size = moduleSizes_[pattern.module];
    PatternSearch& search = searches_[slot];
    if (search.moduleBase != base || search.moduleSize != size) {
        search = PatternSearch{base, size, Backoff{}};
    } else if (!search.backoff.due()) {
        return;
    }
    const ScanResult scan = scanMemory(memory, base, size, pattern.bytes, stop);
    if (scan.match) {
        publishMatch(slot, base, *scan.match);
        return;
    }
    if (scan.stopped) {
        return; // not searched to the end: the next refresh searches at once
    }
    // Not there (yet): a game may unpack its code late, but searching a large
    // image on every pass would keep a core busy for nothing.
    search.backoff.missed(kLongestWait);
}

void PlaceResolver::searchProcess(uint32_t slot, ProcessMemory& memory, const std::stop_token& stop) {
    PatternSearch& search = searches_[slot];
    if (!search.backoff.due()) {
        return;
    }
    const uint64_t highest = pointerBytes_ == 4 ? highest_ : kHighestUserAddress64;
    const ScanResult scan =
        scanProcess(memory, kLowestUserAddress, highest, places_->patterns()[slot].bytes, kProcessScanBytes, stop);
    if (scan.match) {
        publishMatch(slot, 0, *scan.match);
        return;
    }
    if (!scan.stopped) {
        search.backoff.missed(kLongestProcessWait);
    }
}

bool PlaceResolver::readPointer(ProcessMemory& memory, PageKnowledge* pages, uint64_t at, uint32_t level, bool index,
                                uint64_t& pointer, PlaceResult& result) const {
    std::array<std::byte, 8> raw{};
    const auto bytes = std::span(raw).first(pointerBytes_);
    result = PlaceResult{0, PlaceFailure::UnreadablePointer, 0, level, at};
    if (bytes.size() - 1 > highest_ - at) {
        result.failure = PlaceFailure::OutOfRange;
        return false;
    }
    // A read of a guard page would spring the game's trap (and take the guard
    // away): a page not known to be readable is looked at first, and learnt.
    if (pages == nullptr || !pages->allows(at, bytes.size(), PageAccess::Read)) {
        for (uint64_t look = at; look <= at + (bytes.size() - 1);) {
            MemoryRegion region;
            if (!memory.query(look, region)) {
                return false;
            }
            if ((region.protection & 0x100) != 0) {
                result.failure = PlaceFailure::GuardedPointer;
                return false;
            }
            if (!readableRegion(region)) {
                return false;
            }
            if (pages != nullptr) {
                pages->learn(look, region.protection);
            }
            const uint64_t end = region.base + region.size;
            if (end <= look) {
                break; // a region that does not move on: nothing more to learn from it
            }
            look = end;
        }
    }
    if (!readWhole(memory, at, bytes)) {
        if (pages != nullptr) {
            pages->forget(at, bytes.size());
        }
        return false;
    }
    pointer = 0;
    for (size_t i = bytes.size(); i-- > 0;) {
        pointer = pointer << 8 | static_cast<uint64_t>(bytes[i]);
    }
    if (pointer == 0 && !index) {
        result.failure = PlaceFailure::NullPointer;
        return false;
    }
    result = PlaceResult{};
    return true;
}

PlaceResult PlaceResolver::resolve(uint32_t place, ProcessMemory& memory, PageKnowledge* pages) const {
    using Op = AddressPlaces::Step::Op;
    // One running sum per open [ ]; the parser allows kMaxPointerDepth levels.
    std::array<ExactSum, kMaxPointerDepth + 1> sums{};
    size_t depth = 0;
    uint32_t level = 0;
    PlaceResult result;
    const auto outOfRange = [&] {
        result = PlaceResult{};
        result.failure = PlaceFailure::OutOfRange;
        result.level = level;
        return result;
    };
    for (const AddressPlaces::Step& step : places_->program(place)) {
        switch (step.op) {
        case Op::Open:
            sums[++depth] = ExactSum{};
            break;
        case Op::AddNumber:
            // A number the game's pointers cannot hold names no place of it.
            if (step.value > highest_) {
                return outOfRange();
            }
            sums[depth].add(step.negative, step.value);
            break;
        case Op::AddModule: {
            const uint64_t base = moduleBase(static_cast<uint32_t>(step.value));
            if (base == 0) {
                result.failure = PlaceFailure::ModuleAbsent;
                result.slot = static_cast<uint32_t>(step.value);
                return result;
            }
            sums[depth].add(step.negative, base);
            break;
        }
        case Op::AddPattern: {
            const uint64_t match = patternMatch(static_cast<uint32_t>(step.value));
            if (match == 0) {
                result.failure = PlaceFailure::PatternAbsent;
                result.slot = static_cast<uint32_t>(step.value);
                return result;
            }
            sums[depth].add(step.negative, match);
            break;
        }
        case Op::AddSymbol: {
            // A slot of a cave that is not placed in this target yet has no address.
            const auto address = symbols_ != nullptr
                                     ? symbols_->symbol(places_->symbols()[static_cast<size_t>(step.value)])
                                     : std::nullopt;
            if (!address) {
                result.failure = PlaceFailure::SymbolAbsent;
                result.slot = static_cast<uint32_t>(step.value);
                return result;
            }
            sums[depth].add(step.negative, *address);
            break;
        }
        case Op::Deref:
        case Op::Index: {
            const ExactSum inner = sums[depth--];
            ++level;
            if (!inner.fits(highest_)) {
                return outOfRange();
            }
            const bool index = step.op == Op::Index;
            uint64_t value = 0;
            if (!readPointer(memory, pages, inner.low, level, index, value, result)) {
                return result;
            }
            // An index times its factor is a term like any other: one the game's pointers cannot hold names no place.
            if (index && value != 0 && step.value > highest_ / value) {
                return outOfRange();
            }
            sums[depth].add(step.negative, index ? value * step.value : value);
            break;
        }
        }
    }
    if (!sums[0].fits(highest_)) {
        return outOfRange();
    }
    result.address = sums[0].low;
    return result;
}
