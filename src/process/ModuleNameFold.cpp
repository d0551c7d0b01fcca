#include "process/ModuleNameFold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

// `count` code points from `first`, every `step`-th, fold to themselves + delta, modulo 2^16.
struct FoldRange {
    char16_t first;
    char16_t delta;
    uint8_t count;
    uint8_t step;
};

// Made by scripts/module-name-fold-table.py; run it again rather than edit.
constexpr FoldRange kFolds[] = {
    // Unicode 14.0.0: 181 ranges.
    {0x00B5, 0x0307, 1, 1},
    {0x00C0, 0x0020, 23, 1},
    {0x00D8, 0x0020, 7, 1},
    {0x0100, 0x0001, 24, 2},
    {0x0131, 0xFF38, 1, 1},
    {0x0132, 0x0001, 3, 2},
    {0x0139, 0x0001, 8, 2},
    {0x014A, 0x0001, 23, 2},
    {0x0178, 0xFF87, 1, 1},
    {0x0179, 0x0001, 3, 2},
    {0x017F, 0xFEF4, 1, 1},
    {0x0181, 0x00D2, 1, 1},
    {0x0182, 0x0001, 2, 2},
    {0x0186, 0x00CE, 1, 1},
    {0x0187, 0x0001, 1, 1},
    {0x0189, 0x00CD, 2, 1},
    {0x018B, 0x0001, 1, 1},
    {0x018E, 0x004F, 1, 1},
    {0x018F, 0x00CA, 1, 1},
    {0x0190, 0x00CB, 1, 1},
    {0x0191, 0x0001, 1, 1},
    {0x0193, 0x00CD, 1, 1},
    {0x0194, 0x00CF, 1, 1},
    {0x0196, 0x00D3, 1, 1},
    {0x0197, 0x00D1, 1, 1},
    {0x0198, 0x0001, 1, 1},
    {0x019C, 0x00D3, 1, 1},
    {0x019D, 0x00D5, 1, 1},
    {0x019F, 0x00D6, 1, 1},
    {0x01A0, 0x0001, 3, 2},
    {0x01A6, 0x00DA, 1, 1},
    {0x01A7, 0x0001, 1, 1},
    {0x01A9, 0x00DA, 1, 1},
    {0x01AC, 0x0001, 1, 1},
    {0x01AE, 0x00DA, 1, 1},
    {0x01AF, 0x0001, 1, 1},
    {0x01B1, 0x00D9, 2, 1},
    {0x01B3, 0x0001, 2, 2},
    {0x01B7, 0x00DB, 1, 1},
    {0x01B8, 0x0001, 1, 1},
    {0x01BC, 0x0001, 1, 1},
    {0x01C4, 0x0002, 1, 1},
    {0x01C5, 0x0001, 1, 1},
    {0x01C7, 0x0002, 1, 1},
    {0x01C8, 0x0001, 1, 1},
    {0x01CA, 0x0002, 1, 1},
    {0x01CB, 0x0001, 9, 2},
    {0x01DE, 0x0001, 9, 2},
    {0x01F1, 0x0002, 1, 1},
    {0x01F2, 0x0001, 2, 2},
    {0x01F6, 0xFF9F, 1, 1},
    {0x01F7, 0xFFC8, 1, 1},
    {0x01F8, 0x0001, 20, 2},
    {0x0220, 0xFF7E, 1, 1},
    {0x0222, 0x0001, 9, 2},
    {0x023A, 0x2A2B, 1, 1},
    {0x023B, 0x0001, 1, 1},
    {0x023D, 0xFF5D, 1, 1},
    {0x023E, 0x2A28, 1, 1},
    {0x0241, 0x0001, 1, 1},
    {0x0243, 0xFF3D, 1, 1},
    {0x0244, 0x0045, 1, 1},
    {0x0245, 0x0047, 1, 1},
    {0x0246, 0x0001, 5, 2},
    {0x0345, 0x0074, 1, 1},
    {0x0370, 0x0001, 2, 2},
    {0x0376, 0x0001, 1, 1},
    {0x037F, 0x0074, 1, 1},
    {0x0386, 0x0026, 1, 1},
    {0x0388, 0x0025, 3, 1},
    {0x038C, 0x0040, 1, 1},
    {0x038E, 0x003F, 2, 1},
    {0x0391, 0x0020, 17, 1},
    {0x03A3, 0x0020, 9, 1},
    {0x03C2, 0x0001, 1, 1},
    {0x03CF, 0x0008, 1, 1},
    {0x03D0, 0xFFE2, 1, 1},
    {0x03D1, 0xFFE7, 1, 1},
    {0x03D5, 0xFFF1, 1, 1},
    {0x03D6, 0xFFEA, 1, 1},
    {0x03D8, 0x0001, 12, 2},
    {0x03F0, 0xFFCA, 1, 1},
    {0x03F1, 0xFFD0, 1, 1},
    {0x03F5, 0xFFC0, 1, 1},
    {0x03F7, 0x0001, 1, 1},
    {0x03F9, 0xFFF9, 1, 1},
    {0x03FA, 0x0001, 1, 1},
    {0x03FD, 0xFF7E, 3, 1},
    {0x0400, 0x0050, 16, 1},
    {0x0410, 0x0020, 32, 1},
    {0x0460, 0x0001, 17, 2},
    {0x048A, 0x0001, 27, 2},
    {0x04C0, 0x000F, 1, 1},
    {0x04C1, 0x0001, 7, 2},
    {0x04D0, 0x0001, 48, 2},
    {0x0531, 0x0030, 38, 1},
    {0x10A0, 0x1C60, 38, 1},
    {0x10C7, 0x1C60, 1, 1},
    {0x10CD, 0x1C60, 1, 1},
    {0x13A0, 0x97D0, 80, 1},
    {0x13F0, 0x0008, 6, 1},
    {0x1C80, 0xE7B2, 1, 1},
    {0x1C81, 0xE7B3, 1, 1},
    {0x1C82, 0xE7BC, 1, 1},
    {0x1C83, 0xE7BE, 2, 1},
    {0x1C85, 0xE7BD, 1, 1},
    {0x1C86, 0xE7C4, 1, 1},
    {0x1C87, 0xE7DC, 1, 1},
    {0x1C88, 0x89C3, 1, 1},
    {0x1C90, 0xF440, 43, 1},
    {0x1CBD, 0xF440, 3, 1},
    {0x1E00, 0x0001, 75, 2},
    {0x1E9B, 0xFFC6, 1, 1},
    {0x1EA0, 0x0001, 48, 2},
    {0x1F08, 0xFFF8, 8, 1},
    {0x1F18, 0xFFF8, 6, 1},
    {0x1F28, 0xFFF8, 8, 1},
    {0x1F38, 0xFFF8, 8, 1},
    {0x1F48, 0xFFF8, 6, 1},
    {0x1F59, 0xFFF8, 4, 2},
    {0x1F68, 0xFFF8, 8, 1},
    {0x1FB8, 0xFFF8, 2, 1},
    {0x1FBA, 0xFFB6, 2, 1},
    {0x1FBE, 0xE3FB, 1, 1},
    {0x1FC8, 0xFFAA, 4, 1},
    {0x1FD8, 0xFFF8, 2, 1},
    {0x1FDA, 0xFF9C, 2, 1},
    {0x1FE8, 0xFFF8, 2, 1},
    {0x1FEA, 0xFF90, 2, 1},
    {0x1FEC, 0xFFF9, 1, 1},
    {0x1FF8, 0xFF80, 2, 1},
    {0x1FFA, 0xFF82, 2, 1},
    {0x2132, 0x001C, 1, 1},
    {0x2160, 0x0010, 16, 1},
    {0x2183, 0x0001, 1, 1},
    {0x24B6, 0x001A, 26, 1},
    {0x2C00, 0x0030, 48, 1},
    {0x2C60, 0x0001, 1, 1},
    {0x2C62, 0xD609, 1, 1},
    {0x2C63, 0xF11A, 1, 1},
    {0x2C64, 0xD619, 1, 1},
    {0x2C67, 0x0001, 3, 2},
    {0x2C6D, 0xD5E4, 1, 1},
    {0x2C6E, 0xD603, 1, 1},
    {0x2C6F, 0xD5E1, 1, 1},
    {0x2C70, 0xD5E2, 1, 1},
    {0x2C72, 0x0001, 1, 1},
    {0x2C75, 0x0001, 1, 1},
    {0x2C7E, 0xD5C1, 2, 1},
    {0x2C80, 0x0001, 50, 2},
    {0x2CEB, 0x0001, 2, 2},
    {0x2CF2, 0x0001, 1, 1},
    {0xA640, 0x0001, 23, 2},
    {0xA680, 0x0001, 14, 2},
    {0xA722, 0x0001, 7, 2},
    {0xA732, 0x0001, 31, 2},
    {0xA779, 0x0001, 2, 2},
    {0xA77D, 0x75FC, 1, 1},
    {0xA77E, 0x0001, 5, 2},
    {0xA78B, 0x0001, 1, 1},
    {0xA78D, 0x5AD8, 1, 1},
    {0xA790, 0x0001, 2, 2},
    {0xA796, 0x0001, 10, 2},
    {0xA7AA, 0x5ABC, 1, 1},
    {0xA7AB, 0x5AB1, 1, 1},
    {0xA7AC, 0x5AB5, 1, 1},
    {0xA7AD, 0x5ABF, 1, 1},
    {0xA7AE, 0x5ABC, 1, 1},
    {0xA7B0, 0x5AEE, 1, 1},
    {0xA7B1, 0x5AD6, 1, 1},
    {0xA7B2, 0x5AEB, 1, 1},
    {0xA7B3, 0x03A0, 1, 1},
    {0xA7B4, 0x0001, 8, 2},
    {0xA7C4, 0xFFD0, 1, 1},
    {0xA7C5, 0x5ABD, 1, 1},
    {0xA7C6, 0x75C8, 1, 1},
    {0xA7C7, 0x0001, 2, 2},
    {0xA7D0, 0x0001, 1, 1},
    {0xA7D6, 0x0001, 2, 2},
    {0xA7F5, 0x0001, 1, 1},
    {0xFF21, 0x0020, 26, 1},
};

char32_t foldCodePoint(char32_t c) {
    if (c < 0x80) {
        return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    }
    const auto after = std::upper_bound(std::begin(kFolds), std::end(kFolds), c,
                                        [](char32_t value, const FoldRange& r) { return value < r.first; });
    if (after == std::begin(kFolds)) {
        return c;
    }
    const FoldRange& r = *std::prev(after);
    if ((c - r.first) % r.step != 0 || (c - r.first) / r.step >= r.count) {
        return c;
    }
    return static_cast<char16_t>(c + r.delta);
}

// The code point of the well-formed UTF-8 sequence at `text`, and its length;
// length 0 for a byte that begins none (a stray continuation byte, an overlong
// form, a surrogate, or beyond U+10FFFF).
struct Decoded {
    char32_t c = 0;
    size_t length = 0;
};

Decoded decode(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    // The sequence's length, the bits of its first byte, and the least code point it may carry.
    struct Form {
        unsigned char mask;
        unsigned char lead;
        size_t length;
        char32_t least;
    };
    constexpr Form kForms[] = {{0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
    const auto form = std::ranges::find_if(kForms, [&](const Form& f) { return (lead & f.mask) == f.lead; });
    if (form == std::end(kForms)) {
        return {};
    }
    const size_t length = form->length;
    char32_t c = lead & static_cast<unsigned char>(~form->mask);
    if (text.size() < length) {
        return {};
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return {};
        }
        c = c << 6 | (byte(i) & 0x3Fu);
    }
    if (c < form->least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return {};
    }
    return {c, length};
}

void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string foldModuleName(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    while (!name.empty()) {
        const Decoded d = decode(name);
        if (d.length == 0) {
            folded += name.front();
            name.remove_prefix(1);
            continue;
        }
        // Windows folds UTF-16 units: a character beyond the plane (a surrogate pair) stays as it is.
        encode(d.c < 0x10000 ? foldCodePoint(d.c) : d.c, folded);
        name.remove_prefix(d.length);
    }
    return folded;
}
