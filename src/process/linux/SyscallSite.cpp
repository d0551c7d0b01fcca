#include "process/linux/SyscallSite.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr std::byte kFirst{0x0F};
constexpr std::byte kSecond{0x05};
constexpr size_t kChunk = 64 * 1024;
// Enough to find one in any real process; a bound for a damaged one.
constexpr uint64_t kMostRead = uint64_t{64} << 20;

} // namespace

uint64_t findSyscallInstruction(std::span<const MapsEntry> maps, GameCalls& calls) {
    std::vector<std::byte> chunk(kChunk);
    uint64_t read = 0;
    for (const MapsEntry& entry : maps) {
        if (!entry.executable || !entry.readable || entry.shared || !entry.fileBacked()) {
            continue;
        }
        // Chunks overlap by one byte, so that a pair across two is found.
        for (uint64_t at = entry.start; at + 1 < entry.end && read < kMostRead; at += kChunk - 1) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, entry.end - at));
            int error = 0;
            const ssize_t got = calls.read(at, std::span(chunk).first(want), error);
            if (got < 2) {
                break;
            }
            read += static_cast<uint64_t>(got);
            const auto begin = chunk.begin();
            const auto end = begin + got;
            const std::array<std::byte, 2> pair{kFirst, kSecond};
            if (const auto found = std::search(begin, end, pair.begin(), pair.end()); found != end) {
                return at + static_cast<uint64_t>(found - begin);
            }
        }
    }
    return 0;
}

bool holdsSyscallInstruction(uint64_t address, GameCalls& calls) {
    std::array<std::byte, 2> bytes{};
    int error = 0;
    return address != 0 && calls.read(address, bytes, error) == 2 && bytes[0] == kFirst && bytes[1] == kSecond;
}
