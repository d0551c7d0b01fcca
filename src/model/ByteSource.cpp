/*
 * Serves reads from memory, clamped so that position_ never passes the end.
 */
#include "model/ByteSource.h"

#include <algorithm>
#include <cstring>

size_t MemorySource::read(std::span<std::byte> out) {
    const size_t n = std::min<size_t>(out.size(), data_.size() - position_);
    // memcpy must not be given the null pointer an empty span may hold.
    if (n != 0) {
        std::memcpy(out.data(), data_.data() + position_, n);
    }
    position_ += n;
    return n;
}
