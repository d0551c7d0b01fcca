#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// A forward-only source of bytes that knows how many are left, so that a
// reader can refuse a length that the data cannot hold before allocating.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to out.size() bytes; returns how many were copied (fewer only at the end).
    virtual size_t read(std::span<std::byte> out) = 0;
    [[nodiscard]] virtual uint64_t remaining() const = 0;
};

// Bytes already in memory.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::byte> data) : data_(data) {}
    size_t read(std::span<std::byte> out) override;
    [[nodiscard]] uint64_t remaining() const override { return data_.size() - position_; }

private:
    std::span<const std::byte> data_;
    size_t position_ = 0;
};
