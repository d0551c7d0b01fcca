#include "model/FileSource.h"

#include <algorithm>
#include <cstring>
#include <system_error>

std::unique_ptr<FileSource> FileSource::open(const std::filesystem::path& path, size_t bufferBytes) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        return nullptr;
    }
#ifdef _WIN32
    std::unique_ptr<std::FILE, Closer> file(_wfopen(path.c_str(), L"rb"));
#else
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
#endif
    if (!file) {
        return nullptr;
    }
    return std::unique_ptr<FileSource>(new FileSource(std::move(file), size, bufferBytes));
}

FileSource::FileSource(std::unique_ptr<std::FILE, Closer> file, uint64_t sizeBytes, size_t bufferBytes)
    : file_(std::move(file)), buffer_(std::max<size_t>(bufferBytes, 1)), remaining_(sizeBytes) {}

size_t FileSource::read(std::span<std::byte> out) {
    size_t copied = 0;
    while (copied < out.size()) {
        if (bufferPos_ == bufferLen_) {
            bufferLen_ = std::fread(buffer_.data(), 1, buffer_.size(), file_.get());
            bufferPos_ = 0;
            if (bufferLen_ == 0) {
                remaining_ = 0; // the file ended before its size said
                break;
            }
        }
        const size_t n = std::min(out.size() - copied, bufferLen_ - bufferPos_);
        std::memcpy(out.data() + copied, buffer_.data() + bufferPos_, n);
        bufferPos_ += n;
        copied += n;
    }
    remaining_ -= std::min<uint64_t>(remaining_, copied);
    return copied;
}
