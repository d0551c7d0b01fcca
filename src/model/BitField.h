#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// A value of a few bits inside an integer of the game: `length` bits from bit
// `start`, where bit 0 is the lowest bit of the value's first byte (the game's
// integers are little-endian). Length 0 is no bit field: the whole value.
struct BitField {
    static constexpr unsigned kMaxBits = 64; // start + length: the field lies in 8 bytes

    uint8_t start = 0;
    uint8_t length = 0;

    [[nodiscard]] constexpr bool any() const { return length != 0; }
    // Whether the field lies in kMaxBits bits and holds at least one.
    [[nodiscard]] constexpr bool valid() const { return length != 0 && unsigned{start} + length <= kMaxBits; }
    // The bytes that hold the field, from the value's first byte on: only those are read and written.
    [[nodiscard]] constexpr uint32_t firstByte() const { return start / 8u; }
    [[nodiscard]] constexpr uint32_t byteCount() const { return (start + length - 1u) / 8u - firstByte() + 1u; }
    // The field's bits as they lie in those bytes, read as a little-endian number.
    [[nodiscard]] constexpr unsigned shift() const { return start % 8u; }
    // The field's largest number, 2^length - 1.
    [[nodiscard]] constexpr uint64_t largest() const { return length >= 64 ? ~uint64_t{0} : (uint64_t{1} << length) - 1; }

    friend bool operator==(const BitField&, const BitField&) = default;
};

// Eight bytes as a little-endian number, and back.
[[nodiscard]] constexpr uint64_t littleEndian(const std::array<uint8_t, 8>& bytes) {
    uint64_t v = 0;
    for (size_t i = bytes.size(); i-- > 0;) {
        v = v << 8 | bytes[i];
    }
    return v;
}
// The first `width` of them (at most all eight) as a little-endian number.
[[nodiscard]] constexpr uint64_t littleEndian(const std::array<uint8_t, 8>& bytes, uint32_t width) {
    uint64_t v = 0;
    for (size_t i = width < bytes.size() ? width : bytes.size(); i-- > 0;) {
        v = v << 8 | bytes[i];
    }
    return v;
}
[[nodiscard]] constexpr std::array<uint8_t, 8> littleEndianBytes(uint64_t v) {
    std::array<uint8_t, 8> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    return bytes;
}

// The field's number in `held`, the bytes that hold it (from its first byte on).
[[nodiscard]] constexpr uint64_t fieldOf(const std::array<uint8_t, 8>& held, const BitField& field) {
    return littleEndian(held) >> field.shift() & field.largest();
}

// `held` with the field's bits set to `number` (its low bits) and every other bit as it was.
[[nodiscard]] constexpr std::array<uint8_t, 8> withField(const std::array<uint8_t, 8>& held, const BitField& field,
                                                         uint64_t number) {
    const uint64_t mask = field.largest() << field.shift();
    return littleEndianBytes((littleEndian(held) & ~mask) | ((number << field.shift()) & mask));
}
