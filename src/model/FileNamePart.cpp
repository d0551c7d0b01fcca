#include "model/FileNamePart.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kStandIn = '_';

bool refusedInNames(char32_t c) {
    constexpr std::u32string_view kRefused = U"<>:\"/\\|?*";
    return c < 0x20 || c == 0x7F || kRefused.find(c) != std::u32string_view::npos;
}

// The length of the UTF-8 sequence starting at text[at], 0 when it is broken
// (a stray continuation byte, a cut sequence, an overlong form or a surrogate).
size_t sequenceLength(std::string_view text, size_t at, char32_t& c) {
    const auto lead = static_cast<uint8_t>(text[at]);
    size_t length = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0u) != 0x80u) {
            return 0;
        }
        c = (c << 6) | (next & 0x3Fu);
    }
    constexpr std::array<char32_t, 5> kLeast = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return length;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices, whatever follows their first dot.
bool isDeviceName(std::string_view name) {
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    std::string base;
    for (const char c : name) {
        base += upper(c);
    }
    for (const std::string_view device : {"CON", "PRN", "AUX", "NUL"}) {
        if (base == device) {
            return true;
        }
    }
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' &&
           base[3] <= '9';
}

} // namespace

std::string fileNamePart(std::string_view text, size_t maxChars) {
    std::string part;
    size_t chars = 0;
    for (size_t at = 0; at < text.size() && chars < maxChars; ++chars) {
        char32_t c = 0;
        const size_t length = sequenceLength(text, at, c);
        if (length == 0 || refusedInNames(c)) {
            part += kStandIn;
        } else {
            part.append(text.substr(at, length));
        }
        at += length == 0 ? 1 : length;
    }
    const size_t first = part.find_first_not_of(' ');
    part.erase(0, first == std::string::npos ? part.size() : first);
    while (!part.empty() && (part.back() == ' ' || part.back() == '.')) {
        part.pop_back();
    }
    if (part.empty()) {
        return std::string(1, kStandIn);
    }
    return isDeviceName(part) ? kStandIn + part : part;
}
