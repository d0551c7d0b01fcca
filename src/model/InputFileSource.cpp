/*
 * Hands out a file's bytes through a buffer that is refilled only once it is used up, and does not
 * ask the file for more than the given size. If the file gives no bytes before that, both counters
 * drop to zero and read() returns short.
 */
#include "model/InputFileSource.h"

#include <algorithm>
#include <cstring>

// The buffer has at least one byte, since an empty one would look like the file's end at the first
// refill.
InputFileSource::InputFileSource(InputFile& file, uint64_t sizeBytes, size_t bufferBytes)
    : file_(file), buffer_(std::max<size_t>(bufferBytes, 1)), remaining_(sizeBytes), unbuffered_(sizeBytes) {}

size_t InputFileSource::read(std::span<std::byte> out) {
    size_t copied = 0;
    while (copied < out.size()) {
        if (bufferPos_ == bufferLen_) {
            const auto want = static_cast<size_t>(std::min<uint64_t>(buffer_.size(), unbuffered_));
            bufferLen_ = want == 0 ? 0 : file_.read(std::span(buffer_).first(want));
            bufferPos_ = 0;
            unbuffered_ -= bufferLen_;
            if (bufferLen_ == 0) {
                remaining_ = 0; // the file ended before its size said
                unbuffered_ = 0;
                return copied;
            }
        }
        const size_t n = std::min(out.size() - copied, bufferLen_ - bufferPos_);
        std::memcpy(out.data() + copied, buffer_.data() + bufferPos_, n);
        bufferPos_ += n;
        copied += n;
        remaining_ -= n;
    }
    return copied;
}
