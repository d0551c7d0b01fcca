// Any text for any value type: the value box's text is taken, rejected or
// ignored as the type says, never read out of bounds, and a working copy's
// change never shows in the record it was copied from.
// Input: byte 0 picks the value type (0-9) and, divided by 10, a bit field's
// first bit; byte 1 the text encoding (0-3), with bits 2-6 a bit field's
// length (0: none) and bit 7 a pointer (of a Qword); the rest is the text in Windows-1251.
#include "engine/NumberText.h"
#include "model/CodePage.h"
#include "model/ConfirmedAdress.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

std::vector<uint8_t> bytesOf(const ConfirmedAdress& r) {
    const auto b = r.bytes->bytes();
    std::vector<uint8_t> out(b.size());
    if (!b.empty()) {
        std::memcpy(out.data(), b.data(), b.size());
    }
    return out;
}

// The C library reads plain decimal reals the same way in the C locale; texts
// that could be infinities, NaNs or hexadecimal reals are left out.
bool plainDecimalReal(std::string_view text) {
    return text.find_first_not_of("0123456789.+-eE \t\n\v\f\r") == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto codePage = codePageFor(1251);
    if (size < 2) {
        return 0;
    }
    const auto valueType = static_cast<uint8_t>(data[0] % 10);
    const auto textEncoding = static_cast<uint8_t>(data[1] % 4);
    const bool pointer = (data[1] & 0x80) != 0 && valueType == 3;
    BitField bits{static_cast<uint8_t>(data[0] / 10 % 8), static_cast<uint8_t>(data[1] >> 2 & 0x1F)};
    if (valueType > 3 || pointer || bits.start + bits.length > 8 * inlineValueWidth(valueType)) {
        bits = {};
    }
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    ConfirmedAdress model;
    model.valueType = valueType;
    model.textEncoding = textEncoding;
    model.value = {1, 2, 3, 4, 5, 6, 7, 8};
    model.bits = bits;
    model.pointerSized = pointer;
    model.allocate(static_cast<uint32_t>(data[1] % 5));
    for (auto& b : model.bytes->bytes()) {
        b = std::byte{0x5A};
    }
    const auto modelBytes = bytesOf(model);

    ConfirmedAdress working = model; // shares the block
    const int status = working.setValueFromText(text, *codePage);

    require(bytesOf(model) == modelBytes && model.value == (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    const bool untouched = working.bytes.get() == model.bytes.get() && working.value == model.value;
    const bool hexPrefix = !text.empty() && codePage->toUpper(text.substr(0, 1)) == "H";
    if (text.empty()) {
        require(status == -1 && untouched);
        return 0;
    }
    if (valueType >= 3 && valueType <= 5 && hexPrefix && !pointer) {
        require(status == -2 && untouched);
        return 0;
    }
    require(status == 0);
    if (valueType > 7 || (valueType == 6 && textEncoding > 2)) {
        require(untouched);
    } else if (valueType == 6 || valueType == 7) {
        const size_t expectedSize = valueType == 7 ? (text.size() + 1) / 2 : (textEncoding == 1 ? 2 : 1) * text.size();
        require(working.bytes->size() == expectedSize);
        require(working.bytes.use_count() == 1); // the bytes were written: never into the shared block
        require(working.value == model.value);
    } else {
        require(working.bytes->size() == 0);
    }
    // A field holds its own number and nothing above it.
    if (bits.any()) {
        require(littleEndian(working.value) <= bits.largest());
    }

    // Reals agree with the C library's reading of the same plain decimal text;
    // a float is that double rounded by the hardware (an infinity beyond range).
    if ((valueType == 4 || valueType == 5) && plainDecimalReal(text)) {
        const double expected = std::strtod(text.c_str(), nullptr);
        if (valueType == 5) {
            require(std::memcmp(working.value.data(), &expected, sizeof expected) == 0);
        } else {
            const auto rounded = static_cast<float>(expected);
            require(std::memcmp(working.value.data(), &rounded, sizeof rounded) == 0);
        }
    }
    return 0;
}
