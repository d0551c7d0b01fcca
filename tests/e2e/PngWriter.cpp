/*
 * Turns raw RGB rows into a complete PNG held in memory, with no compression library. encodePng
 * filters each row, packs the filtered bytes into one deflate block, wraps that as a zlib stream
 * and puts it between the header and end chunks. The compressor tries only two distances, one byte
 * back and one filtered row back, so it needs no search tables. Bit order matters throughout:
 * Huffman codes and plain numbers enter the same bit stream from opposite ends.
 */
#include "e2e/PngWriter.h"

#include <array>
#include <string_view>
#include <utility>

namespace e2e {

namespace {

// Writes bits from the least significant end, as deflate packs them.
class BitWriter {
public:
    // `used_` counts the bits taken in the last byte; 0 means the next bit opens a new byte. For
    // example, bits(1, 1) and then bits(1, 2) leave 0x03: bits 0 and 1 set, bit 2 clear. Bits
    // never written in the last byte stay zero.
    void bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            if (used_ == 0) {
                out_.push_back(0);
            }
            out_.back() = static_cast<uint8_t>(out_.back() | (((value >> i) & 1u) << used_));
            used_ = (used_ + 1) % 8;
        }
    }
    // Huffman codes go most significant bit first.
    void code(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            bits((value >> i) & 1u, 1);
        }
    }
    // Meant as the last call: it moves the bytes out but leaves `used_` as it was.
    std::vector<uint8_t> take() { return std::move(out_); }

private:
    std::vector<uint8_t> out_;
    int used_ = 0;
};

// Index i in the two length tables belongs to symbol 257 + i, and index i in the distance tables
// to distance code i. A value is sent as the code of the largest base not above it, then the
// difference in the extra bits.
constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                    33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The fixed code's four ranges: literal 0 becomes 0x30 in 8 bits, 144 becomes 0x190 in 9, the end
// mark 256 becomes 0 in 7, and 280 becomes 0xC0 in 8.
void literalOrLength(BitWriter& out, uint32_t symbol) {
    if (symbol < 144) {
        out.code(0x30 + symbol, 8);
    } else if (symbol < 256) {
        out.code(0x190 + symbol - 144, 9);
    } else if (symbol < 280) {
        out.code(symbol - 256, 7);
    } else {
        out.code(0xC0 + symbol - 280, 8);
    }
}

// Needs a length of 3 to 258 and a distance of 1 to 32768; a smaller value would run the index
// below the table. Length 20 at distance 100 gives symbol 269 (base 19) with 1 in two extra bits,
// then distance code 13 (base 97) with 3 in five.
void match(BitWriter& out, uint32_t length, uint32_t distance) {
    size_t l = kLengthBase.size() - 1;
    while (kLengthBase[l] > length) {
        --l;
    }
    literalOrLength(out, 257 + static_cast<uint32_t>(l));
    out.bits(length - kLengthBase[l], kLengthExtra[l]);
    size_t d = kDistanceBase.size() - 1;
    while (kDistanceBase[d] > distance) {
        --d;
    }
    out.code(static_cast<uint32_t>(d), 5);
    out.bits(distance - kDistanceBase[d], kDistanceExtra[d]);
}

std::vector<uint8_t> deflateFixed(std::span<const uint8_t> data, size_t rowDistance) {
    BitWriter out;
    out.bits(1, 1); // the last block
    out.bits(1, 2); // fixed codes
    size_t at = 0;
    while (at < data.size()) {
        size_t bestLength = 0;
        size_t bestDistance = 0;
        for (const size_t distance : {size_t{1}, rowDistance}) {
            // A match may not reach back before the data's start or beyond deflate's 32768-byte
            // window. The first row therefore has only runs to use, as do rows too long for the
            // window.
            if (distance == 0 || distance > at || distance > 32768) {
                continue;
            }
            size_t length = 0;
            // The source may overlap the bytes being matched, which deflate allows: seven equal
            // bytes at the start become one literal and a match of length 6 at distance 1.
            while (length < 258 && at + length < data.size() && data[at + length] == data[at + length - distance]) {
                ++length;
            }
            // On a tie the run wins, as distance 1 is tried first and its code has no extra bits.
            if (length > bestLength) {
                bestLength = length;
                bestDistance = distance;
            }
        }
        if (bestLength >= 3) {
            match(out, static_cast<uint32_t>(bestLength), static_cast<uint32_t>(bestDistance));
            at += bestLength;
        } else {
            literalOrLength(out, data[at]);
            ++at;
        }
    }
    literalOrLength(out, 256); // end of block
    return out.take();
}

uint32_t crc32(std::span<const uint8_t> data, uint32_t crc = 0) {
    crc = ~crc;
    for (const uint8_t byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) {
            // The subtraction makes a mask of all ones when the low bit is set and zero otherwise,
            // so the polynomial is applied without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

uint32_t adler32(std::span<const uint8_t> data) {
    uint32_t a = 1;
    uint32_t b = 0;
    for (const uint8_t byte : data) {
        // Reducing at every byte keeps both sums below 65521, so each fits its 16-bit half of the
        // result.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    // Most significant byte first, as PNG and the zlib checksum require: 258 is written 00 00 01
    // 02.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

void chunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data) {
    putU32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because the CRC covers the type and the data but not the
    // length.
    const size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    putU32(out, crc32(std::span(out).subspan(start)));
}

} // namespace

// `rgb` must hold at least width * height * 3 bytes; the size is not checked.
std::vector<uint8_t> encodePng(uint32_t width, uint32_t height, std::span<const uint8_t> rgb) {
    // Each row: filter type 1 (each byte minus the byte one pixel to the left).
    const size_t stride = size_t{width} * 3;
    std::vector<uint8_t> filtered;
    filtered.reserve((stride + 1) * height);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* row = rgb.data() + y * stride;
        filtered.push_back(1);
        for (size_t x = 0; x < stride; ++x) {
            // The difference wraps modulo 256, so 10 after 250 is stored as 16. A row of one
            // colour becomes its first pixel and then zeros, which suits the run match.
            filtered.push_back(static_cast<uint8_t>(row[x] - (x >= 3 ? row[x - 3] : 0)));
        }
    }

    std::vector<uint8_t> zlib = {0x78, 0x01};
    // The row distance is stride + 1 because each filtered row starts with its filter byte.
    const std::vector<uint8_t> deflated = deflateFixed(filtered, stride + 1);
    zlib.insert(zlib.end(), deflated.begin(), deflated.end());
    // The checksum is of the filtered bytes before compression, not of the deflated ones.
    putU32(zlib, adler32(filtered));

    std::vector<uint8_t> header;
    putU32(header, width);
    putU32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no interlace

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib);
    chunk(png, "IEND", {});
    return png;
}

} // namespace e2e
