#pragma once

#include "model/ByteSource.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

// A file read through a buffer of its own (4096 bytes for the trainer archive).
class FileSource final : public ByteSource {
public:
    // Null when the file cannot be opened.
    [[nodiscard]] static std::unique_ptr<FileSource> open(const std::filesystem::path& path,
                                                          size_t bufferBytes = 4096);

    size_t read(std::span<std::byte> out) override;
    [[nodiscard]] uint64_t remaining() const override { return remaining_; }

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    FileSource(std::unique_ptr<std::FILE, Closer> file, uint64_t sizeBytes, size_t bufferBytes);

    std::unique_ptr<std::FILE, Closer> file_;
    std::vector<std::byte> buffer_;
    size_t bufferPos_ = 0;
    size_t bufferLen_ = 0;
    uint64_t remaining_;
};
