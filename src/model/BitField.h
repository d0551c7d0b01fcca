#pragma once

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
