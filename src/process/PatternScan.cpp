// findPattern and scanMemory: the first match of a byte pattern with wildcards,
// in a buffer and in a range of the target's memory.
#include "process/PatternScan.h"

#include "process/PageKnowledge.h"
#include "process/ProcessMemory.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

namespace {

static_assert(std::endian::native == std::endian::little, "candidate bits are read lowest byte first");

// Bytes that x86 and x86-64 code is full of, most frequent first: opcodes,
// REX prefixes, ModRM and SIB bytes, and the zeros and ones of small
// displacements and immediates. A byte not listed counts as rare.
constexpr std::array<uint8_t, 32> kCommonInCode{
    0x00, 0xFF, 0x48, 0x8B, 0x89, 0x24, 0x0F, 0x4C, 0x44, 0x8D, 0x01, 0xE8, 0x83, 0x85, 0xC0, 0x08,
    0x74, 0x10, 0x41, 0x45, 0x49, 0xCC, 0x20, 0x40, 0x28, 0x75, 0x04, 0x02, 0x18, 0x30, 0xC3, 0x90,
};

size_t commonness(uint8_t byte) {
    const auto* it = std::find(kCommonInCode.begin(), kCommonInCode.end(), byte);
    return static_cast<size_t>(kCommonInCode.end() - it); // 0 for a byte not listed
}

constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t kEveryByte = 0x0101010101010101ULL;

// The high bit of each byte of the result is set where that byte of `word`
// equals `byte`, and nowhere else (no carries between bytes).
uint64_t equalBytes(uint64_t word, uint8_t byte) {
    const uint64_t diff = word ^ (kEveryByte * byte);
    return ~(((diff & kLow7) + kLow7) | diff | kLow7);
}

uint64_t load64(const uint8_t* p) {
    uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The pattern prepared for one search: two fixed places that every candidate
// is filtered on (whole bytes before halves, the rarest in code first, so that
// few candidates pass), then the check.
class Matcher {
public:
    explicit Matcher(const BytePattern& pattern) : pattern_(pattern) {
        if (pattern.fixed.size() != pattern.bytes.size()) {
            return; // not a pattern
        }
        // Lower is a better filter: a half byte lets sixteen values through.
        const auto rank = [&](size_t i) {
            return commonness(pattern.bytes[i]) + (pattern.fixed[i] == kFixedByte ? 0 : kCommonInCode.size() + 1);
        };
        size_t best = kNone;
        size_t second = kNone;
        for (size_t i = 0; i < pattern.bytes.size(); ++i) {
            if (pattern.fixed[i] == 0) {
                continue;
            }
            if (best == kNone || rank(i) < rank(best)) {
                second = best;
                best = i;
            } else if (second == kNone || rank(i) < rank(second)) {
                second = i;
            }
        }
        first_ = best;
        second_ = second == kNone ? best : second; // one fixed place: filter on it twice
    }

    // False for a pattern of wildcards only: there is nothing to look for.
    [[nodiscard]] bool valid() const { return first_ != kNone; }

    // Where the pattern matches first with its start in [0, starts); every
    // start leaves the whole pattern inside `data`.
    [[nodiscard]] std::optional<size_t> find(const uint8_t* data, size_t starts) const {
        const uint8_t a = pattern_.bytes[first_] & pattern_.fixed[first_];
        const uint8_t b = pattern_.bytes[second_] & pattern_.fixed[second_];
        const uint64_t maskA = kEveryByte * pattern_.fixed[first_];
        const uint64_t maskB = kEveryByte * pattern_.fixed[second_];
        size_t start = 0;
        // Eight starts at a time; the last byte loaded, start+first_+7, is at
        // most starts-1+first_, a byte of the pattern at the last start.
        for (; starts - start >= 8; start += 8) {
            uint64_t candidates = equalBytes(load64(data + start + first_) & maskA, a) &
                                  equalBytes(load64(data + start + second_) & maskB, b);
            while (candidates != 0) {
                const size_t at = start + static_cast<size_t>(std::countr_zero(candidates)) / 8;
                if (matchesAt(data + at)) {
                    return at;
                }
                candidates &= candidates - 1;
            }
        }
        for (; start < starts; ++start) {
            if (matchesAt(data + start)) {
                return start;
            }
        }
        return std::nullopt;
    }

private:
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();

    [[nodiscard]] bool matchesAt(const uint8_t* place) const {
        for (size_t i = 0; i < pattern_.bytes.size(); ++i) {
            if (((place[i] ^ pattern_.bytes[i]) & pattern_.fixed[i]) != 0) {
                return false;
            }
        }
        return true;
    }

    const BytePattern& pattern_;
    size_t first_ = kNone;
    size_t second_ = kNone;
};

constexpr size_t kChunkBytes = size_t{1} << 20;
constexpr uint64_t kPageBytes = 4096;

} // namespace

std::optional<size_t> findPattern(std::span<const uint8_t> haystack, const BytePattern& pattern) {
    const size_t length = pattern.bytes.size();
    const Matcher matcher(pattern);
    if (!matcher.valid() || length > haystack.size()) {
        return std::nullopt;
    }
    return matcher.find(haystack.data(), haystack.size() - length + 1);
}

namespace {

// The readable stretch of committed regions that begins at or after `from`
// and before `end`: [first, last) with first == last when there is none. A
// region the system cannot describe ends the search.
struct Stretch {
    uint64_t first = 0;
    uint64_t last = 0;
};

bool readableRegion(const MemoryRegion& region) {
    return region.state == MemoryRegion::kCommit &&
           (PageKnowledge::accessesOf(region.protection) & static_cast<uint8_t>(PageAccess::Read)) != 0;
}

Stretch readableStretch(ProcessMemory& memory, uint64_t from, uint64_t end) {
    Stretch stretch;
    for (uint64_t at = from; at < end;) {
        MemoryRegion region;
        if (!memory.query(at, region)) {
            break;
        }
        // The next region: a region that does not reach past `at` ends the walk.
        const uint64_t regionEnd = region.size > UINT64_MAX - region.base ? UINT64_MAX : region.base + region.size;
        const uint64_t next = std::min(std::max(regionEnd, at), end);
        if (readableRegion(region)) {
            if (stretch.first == stretch.last) {
                stretch.first = at;
            }
            stretch.last = next;
        } else if (stretch.first != stretch.last) {
            break;
        }
        if (next <= at) {
            break;
        }
        at = next;
    }
    return stretch;
}

// The first match in [begin, end) of memory known to be readable, read in chunks.
ScanResult scanStretch(ProcessMemory& memory, uint64_t begin, uint64_t end, const BytePattern& pattern,
                       std::vector<uint8_t>& buffer, const std::stop_token& stop) {
    const size_t length = pattern.bytes.size();
    if (end - begin < length) {
        return {};
    }
    const size_t keep = length - 1; // the tail of a read that a match may start in
    const size_t chunk = static_cast<size_t>(std::min<uint64_t>(kChunkBytes, end - begin));
    buffer.resize(keep + chunk);

    uint64_t next = begin;        // the first address not read yet
    size_t carried = 0;           // bytes before `next` still at the front of `buffer`
    uint64_t pageByPageUntil = 0; // a refused chunk is read again page by page up to here
    while (next < end) {
        if (stop.stop_requested()) {
            return {std::nullopt, true};
        }
        const bool byPage = next < pageByPageUntil;
        // A chunk, or page by page the rest of the page: distances, so that
        // nothing overflows at the top of the address space.
        const auto want =
            static_cast<size_t>(std::min(byPage ? kPageBytes - next % kPageBytes : uint64_t{chunk}, end - next));
        size_t moved = 0;
        // On Windows a read fails whole when any page of it cannot be read, and
        // the count it reports then is not to be trusted.
        if (!memory.read(next, std::as_writable_bytes(std::span(buffer).subspan(carried, want)), moved) ||
            moved == 0) {
            if (!byPage) {
                pageByPageUntil = next + want;
                continue;
            }
            carried = 0; // a hole: no match runs across it
            next += want;
            continue;
        }
        const size_t have = carried + std::min<size_t>(moved, want);
        if (const auto at = findPattern(std::span(buffer).first(have), pattern)) {
            return {next - carried + *at, false};
        }
        next += have - carried;
        carried = std::min(have, keep);
        std::memmove(buffer.data(), buffer.data() + have - carried, carried);
    }
    return {};
}

} // namespace

ScanResult scanMemory(ProcessMemory& memory, uint64_t begin, uint64_t size, const BytePattern& pattern,
                      const std::stop_token& stop) {
    if (!Matcher(pattern).valid()) {
        return {};
    }
    // A range that would run past the top of the address space ends there.
    const uint64_t end = begin + std::min(size, std::numeric_limits<uint64_t>::max() - begin);
    std::vector<uint8_t> buffer;
    for (uint64_t at = begin; at < end;) {
        if (stop.stop_requested()) {
            return {std::nullopt, true};
        }
        const Stretch stretch = readableStretch(memory, at, end);
        if (stretch.first == stretch.last) {
            break;
        }
        const ScanResult found = scanStretch(memory, stretch.first, stretch.last, pattern, buffer, stop);
        if (found.match || found.stopped) {
            return found;
        }
        at = stretch.last;
    }
    return {};
}

ScanResult scanProcess(ProcessMemory& memory, uint64_t lowest, uint64_t highest, const BytePattern& pattern,
                       uint64_t budgetBytes, const std::stop_token& stop) {
    if (!Matcher(pattern).valid() || highest < lowest) {
        return {};
    }
    // The readable regions, in address order; their list is a walk of the
    // address space, one query a region, bounded like the reads.
    constexpr size_t kMaxRegions = 1u << 16;
    struct Range {
        uint64_t begin;
        uint64_t size;
        bool executable;
    };
    std::vector<Range> ranges;
    for (uint64_t at = lowest; at <= highest && ranges.size() < kMaxRegions;) {
        if (stop.stop_requested()) {
            return {std::nullopt, true};
        }
        MemoryRegion region;
        if (!memory.query(at, region)) {
            break;
        }
        const uint64_t regionEnd = region.size > UINT64_MAX - region.base ? UINT64_MAX : region.base + region.size;
        if (regionEnd <= at) {
            break; // a region that does not move on ends the walk
        }
        const uint64_t end = std::min(regionEnd - 1, highest); // the last byte, so that the top fits
        if (readableRegion(region)) {
            const bool executable = (region.protection & 0xF0) != 0;
            if (!ranges.empty() && ranges.back().executable == executable &&
                ranges.back().begin + ranges.back().size == at) {
                ranges.back().size += end - at + 1; // one stretch: a match may run across the two
            } else {
                ranges.push_back({at, end - at + 1, executable});
            }
        }
        if (end == highest) {
            break;
        }
        at = end + 1;
    }
    uint64_t left = budgetBytes;
    for (const bool executable : {true, false}) {
        for (const Range& range : ranges) {
            if (range.executable != executable || left == 0) {
                continue;
            }
            const uint64_t size = std::min(range.size, left);
            left -= size;
            const ScanResult found = scanMemory(memory, range.begin, size, pattern, stop);
            if (found.match || found.stopped) {
                return found;
            }
        }
    }
    return {};
}

std::optional<uint64_t> scanMemory(ProcessMemory& memory, uint64_t begin, uint64_t size, const BytePattern& pattern) {
    return scanMemory(memory, begin, size, pattern, std::stop_token{}).match;
}
