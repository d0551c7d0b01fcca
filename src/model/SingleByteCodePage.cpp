/*
 * Converts text between a single-byte code page, its OEM partner, UTF-8 and UTF-16 through lookup
 * tables. The constructor derives the reverse tables once, and the conversions then only read
 * them. Text coming from Unicode is decoded to one character at a time and passed to fromUnicode,
 * where whatever the code page lacks becomes a question mark.
 */
#include "model/SingleByteCodePage.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Picks the shortest form for the character: U+20AC is below 0x10000 and becomes the three bytes
// E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; malformed input gives U+FFFD and moves one byte.
char32_t nextUtf8(std::string_view text, size_t& i) {
    const auto lead = static_cast<uint8_t>(text[i]);
    const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (extra == 0) {
        ++i;
        return lead;
    }
    // Covers a stray continuation byte, an invalid lead byte and a sequence cut off by the end of
    // the text, so the loop below stays within the text.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
        ++i;
        return kReplacement;
    }
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes.
    char32_t c = lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<uint8_t>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded
            // afresh: E2 41 42 gives U+FFFD, then "AB".
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return c;
}

} // namespace

SingleByteCodePage::SingleByteCodePage(const std::array<char32_t, 256>& ansi, const std::array<char32_t, 256>& oem,
                                       const std::array<uint8_t, 256>& upper)
    : ansi_(ansi), upper_(upper), toOem_{} {
    std::unordered_map<char32_t, uint8_t> oemFromUnicode;
    // Runs downwards so that, where several bytes stand for the same character, the lowest byte is
    // written last and wins.
    for (int b = 255; b >= 0; --b) {
        oemFromUnicode[oem[b]] = static_cast<uint8_t>(b);
        fromUnicode_[ansi[b]] = static_cast<uint8_t>(b);
    }
    for (int b = 0; b < 256; ++b) {
        const auto it = oemFromUnicode.find(ansi[b]);
        // Undefined bytes are U+FFFD in both tables; without the first test an undefined ANSI byte
        // would map to an undefined OEM byte instead of a question mark.
        toOem_[b] = ansi[b] != kReplacement && it != oemFromUnicode.end() ? it->second : static_cast<uint8_t>('?');
    }
}

char SingleByteCodePage::fromUnicode(char32_t c) const {
    const auto it = fromUnicode_.find(c);
    // U+FFFD is refused even if the map holds it, since it would otherwise turn into the first
    // undefined byte.
    return static_cast<char>(it == fromUnicode_.end() || c == kReplacement ? '?' : it->second);
}

std::string SingleByteCodePage::toUpper(std::string_view ansi) const {
    std::string out(ansi);
    for (char& ch : out) {
        ch = static_cast<char>(upper_[static_cast<uint8_t>(ch)]);
    }
    return out;
}

std::u16string SingleByteCodePage::ansiToUtf16(std::string_view ansi) const {
    std::u16string out;
    out.reserve(ansi.size());
    for (char ch : ansi) {
        out += static_cast<char16_t>(ansi_[static_cast<uint8_t>(ch)]);
    }
    return out;
}

std::string SingleByteCodePage::ansiToOem(std::string_view ansi) const {
    std::string out(ansi);
    for (char& ch : out) {
        ch = static_cast<char>(toOem_[static_cast<uint8_t>(ch)]);
    }
    return out;
}

std::string SingleByteCodePage::utf16ToAnsi(std::u16string_view text) const {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A surrogate pair is joined and both units consumed, so a character outside the code page
        // gives one question mark, not two: D83D DE00 becomes U+1F600. An unpaired surrogate is
        // looked up as it stands.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out += fromUnicode(c);
    }
    return out;
}

std::string SingleByteCodePage::ansiToUtf8(std::string_view ansi) const {
    std::string out;
    out.reserve(ansi.size() * 2);
    for (char ch : ansi) {
        appendUtf8(out, ansi_[static_cast<uint8_t>(ch)]);
    }
    return out;
}

std::string SingleByteCodePage::utf8ToAnsi(std::string_view utf8) const {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        out += fromUnicode(nextUtf8(utf8, i));
    }
    return out;
}
