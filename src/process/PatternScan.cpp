// A plain byte-by-byte scan, standing in until the fast scan lands.
#include "process/PatternScan.h"
#include "process/ProcessMemory.h"
#include <vector>
std::optional<size_t> findPattern(std::span<const uint8_t> h, const BytePattern& p) {
    const size_t n = p.bytes.size();
    if (n == 0 || h.size() < n) return std::nullopt;
    for (size_t i = 0; i + n <= h.size(); ++i) {
        size_t k = 0;
        while (k < n && (p.fixed[k] == 0 || h[i + k] == p.bytes[k])) ++k;
        if (k == n) return i;
    }
    return std::nullopt;
}
std::optional<uint64_t> scanMemory(ProcessMemory& m, uint64_t begin, uint64_t size, const BytePattern& p) {
    std::vector<uint8_t> buf(static_cast<size_t>(size));
    size_t moved = 0;
    if (!m.read(begin, std::as_writable_bytes(std::span(buf)), moved)) return std::nullopt;
    buf.resize(moved);
    auto at = findPattern(buf, p);
    if (!at) return std::nullopt;
    return begin + *at;
}
