#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// The variable-length value bytes of an entry (text and byte-string values).
// Records share one block through std::shared_ptr, so copying a record never
// copies bytes; use_count() is the block's reference count. Whoever is about to
// change the bytes of a shared block first takes a private copy (copy-on-write).
class ByteBlock {
public:
    ByteBlock() = default;
    // Storage for sizeBytes bytes; the bytes are left uninitialised.
    explicit ByteBlock(uint32_t sizeBytes);

    ByteBlock(const ByteBlock&) = delete;
    ByteBlock& operator=(const ByteBlock&) = delete;

    [[nodiscard]] uint32_t size() const { return size_; }
    [[nodiscard]] std::byte* data() { return data_.get(); }
    [[nodiscard]] const std::byte* data() const { return data_.get(); }
    [[nodiscard]] std::span<std::byte> bytes() { return {data_.get(), size_}; }
    [[nodiscard]] std::span<const std::byte> bytes() const { return {data_.get(), size_}; }

private:
    std::unique_ptr<std::byte[]> data_; // absent when size_ is 0
    uint32_t size_ = 0;
};

using ByteBlockRef = std::shared_ptr<ByteBlock>;
