#include "process/PlaceResolver.h"

#include "process/PatternScan.h"
#include "process/ProcessMemory.h"
#include "process/TargetModules.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint32_t kLongestPatternWait = 8;

template <typename T>
std::unique_ptr<std::atomic<T>[]> zeroedAtomics(size_t count) {
    auto values = std::make_unique<std::atomic<T>[]>(count);
    for (size_t i = 0; i < count; ++i) {
        values[i].store(0, std::memory_order_relaxed);
    }
    return values;
}

} // namespace

PlaceResolver::PlaceResolver(std::shared_ptr<const AddressPlaces> places, std::shared_ptr<TargetModules> modules)
    : places_(std::move(places)), modules_(std::move(modules)),
      pointerBytes_(modules_ ? modules_->pointerBytes() : static_cast<unsigned>(sizeof(void*))),
      mask_(pointerBytes_ == 4 ? 0xFFFFFFFFu : ~uint64_t{0}),
      moduleBases_(zeroedAtomics<uint64_t>(places_->modules().size())),
      patternMatches_(zeroedAtomics<uint64_t>(places_->patterns().size())),
      moduleSizes_(places_->modules().size(), 0), searches_(places_->patterns().size()) {
    if (pointerBytes_ != 4) {
        pointerBytes_ = 8;
    }
    resolved_ = places_->modules().empty() && places_->patterns().empty();
}

PlaceResolver::~PlaceResolver() = default;

uint64_t PlaceResolver::moduleBase(uint32_t slot) const { return moduleBases_[slot].load(std::memory_order_acquire); }

uint64_t PlaceResolver::patternMatch(uint32_t slot) const {
    return patternMatches_[slot].load(std::memory_order_acquire);
}

bool PlaceResolver::refresh(ProcessMemory& memory) {
    std::lock_guard lock(refreshMutex_);
    if (resolved() || !modules_) {
        return resolved();
    }
    findModules();
    const auto& patterns = places_->patterns();
    for (uint32_t slot = 0; slot < patterns.size(); ++slot) {
        if (patternMatch(slot) == 0) {
            searchPattern(slot, memory);
        }
    }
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

void PlaceResolver::findModules() {
    const auto& names = places_->modules();
    bool missing = false;
    for (uint32_t slot = 0; slot < names.size(); ++slot) {
        missing = missing || moduleBase(slot) == 0;
    }
    if (!missing) {
        return;
    }
    const auto loaded = modules_->modules();
    if (!loaded) {
        return;
    }
    for (uint32_t slot = 0; slot < names.size(); ++slot) {
        if (moduleBase(slot) != 0) {
            continue;
        }
        const auto found = std::ranges::find_if(
            *loaded, [&](const TargetModule& m) { return m.base != 0 && foldModuleName(m.name) == names[slot]; });
        if (found != loaded->end()) {
            moduleSizes_[slot] = found->size;
            moduleBases_[slot].store(found->base, std::memory_order_release);
        }
    }
}

void PlaceResolver::searchPattern(uint32_t slot, ProcessMemory& memory) {
    const AddressPlaces::Pattern& pattern = places_->patterns()[slot];
    const uint64_t base = moduleBase(pattern.module);
    if (base == 0) {
        return;
    }
    const uint64_t size = moduleSizes_[pattern.module];
    PatternSearch& search = searches_[slot];
    const bool sameImage = search.moduleBase == base && search.moduleSize == size;
    if (sameImage && search.wait > 0) {
        --search.wait;
        return;
    }
    if (!sameImage) {
        search = PatternSearch{base, size};
    }
    if (const auto match = scanMemory(memory, base, size, pattern.bytes)) {
        patternMatches_[slot].store(*match, std::memory_order_release);
        return;
    }
    // Not there (yet): a game may unpack its code late, but searching a large
    // image on every pass would keep a core busy for nothing.
    search.wait = search.nextWait;
    search.nextWait = std::min(search.nextWait * 2, kLongestPatternWait);
}

PlaceResult PlaceResolver::resolve(uint32_t place, ProcessMemory& memory) const {
    using Op = AddressPlaces::Step::Op;
    // One running sum per open [ ]; the parser allows kMaxPointerDepth levels.
    std::array<uint64_t, kMaxPointerDepth + 1> sums{};
    size_t depth = 0;
    uint32_t level = 0;
    PlaceResult result;
    const auto add = [&](bool negative, uint64_t value) {
        sums[depth] = (negative ? sums[depth] - value : sums[depth] + value) & mask_;
    };
    for (const AddressPlaces::Step& step : places_->program(place)) {
        switch (step.op) {
        case Op::Open:
            sums[++depth] = 0;
            break;
        case Op::AddNumber:
            add(step.negative, step.value);
            break;
        case Op::AddModule: {
            const uint64_t base = moduleBase(static_cast<uint32_t>(step.value));
            if (base == 0) {
                result.failure = PlaceFailure::ModuleAbsent;
                result.slot = static_cast<uint32_t>(step.value);
                return result;
            }
            add(step.negative, base);
            break;
        }
        case Op::AddPattern: {
            const uint64_t match = patternMatch(static_cast<uint32_t>(step.value));
            if (match == 0) {
                result.failure = PlaceFailure::PatternAbsent;
                result.slot = static_cast<uint32_t>(step.value);
                return result;
            }
            add(step.negative, match);
            break;
        }
        case Op::AddSymbol:
            // Nothing gives symbols an address yet: a place that names one stays unresolved.
            result.failure = PlaceFailure::SymbolAbsent;
            result.slot = static_cast<uint32_t>(step.value);
            return result;
        case Op::Deref: {
            const uint64_t at = sums[depth--];
            ++level;
            std::array<std::byte, 8> raw{};
            const auto bytes = std::span(raw).first(pointerBytes_);
            size_t moved = 0;
            if (!memory.read(at, bytes, moved) || moved != bytes.size()) {
                result = PlaceResult{0, PlaceFailure::UnreadablePointer, 0, level, at};
                return result;
            }
            uint64_t pointer = 0;
            for (size_t i = bytes.size(); i-- > 0;) {
                pointer = pointer << 8 | static_cast<uint64_t>(bytes[i]);
            }
            if (pointer == 0) {
                result = PlaceResult{0, PlaceFailure::NullPointer, 0, level, at};
                return result;
            }
            add(step.negative, pointer);
            break;
        }
        }
    }
    result.address = sums[0];
    return result;
}
