#pragma once

#include "model/ByteSource.h"
#include "model/FileSystem.h"

#include <vector>

// Bytes of an open file from its current position on, through a buffer of
// its own (the trainer archive is read with 4096 bytes), limited to `sizeBytes`.
class InputFileSource final : public ByteSource {
public:
    InputFileSource(InputFile& file, uint64_t sizeBytes, size_t bufferBytes = 4096);

    size_t read(std::span<std::byte> out) override;
    [[nodiscard]] uint64_t remaining() const override { return remaining_; }

private:
    InputFile& file_;
    std::vector<std::byte> buffer_;
    size_t bufferPos_ = 0;
    size_t bufferLen_ = 0;
    uint64_t remaining_;      // bytes left to hand out, buffered ones included
    uint64_t unbuffered_;     // bytes left in the file beyond the buffer
};
