// Code pages on Linux: the 256 characters of each single-byte code page are
// read once through glibc's iconv; case mapping uses the C.UTF-8 locale.
#include "model/CodePage.h"
#include "model/SingleByteCodePage.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <array>
#include <string>

namespace {

struct Partner {
    unsigned ansi;
    unsigned oem;
};
// Pairs each ANSI code page with the OEM page loaded beside it; codePageFor gives null for an ANSI
// page that is not listed here.
constexpr Partner kPartners[] = {{1250, 852}, {1251, 866}, {1252, 850}, {1253, 737}, {1254, 857}, {1257, 775}};

// The Unicode character of every byte of `cp`; false when iconv does not know it.
bool readTable(unsigned cp, std::array<char32_t, 256>& table) {
    const std::string name = "CP" + std::to_string(cp);
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        unsigned char out[4] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        // Puts the converter back in its initial state, so a byte that failed cannot affect the
        // next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && outLeft == 0;
        // Joins the little-endian bytes: in code page 1251, 0xC0 gives 10 04 00 00, hence U+0410.
        // A byte without a character becomes U+FFFD, which upperTable checks for.
        table[b] = ok ? static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24) : char32_t{0xFFFD};
    }
    iconv_close(cd);
    return true;
}

// Finds the upper case of each byte by way of Unicode and back: in 1251, 0xE0 is U+0430, its
// capital U+0410 is found at 0xC0, so upper[0xE0] is 0xC0. A byte whose capital is not in the page
// maps to itself.
std::array<uint8_t, 256> upperTable(const std::array<char32_t, 256>& ansi) {
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    std::array<uint8_t, 256> upper{};
    for (int b = 0; b < 256; ++b) {
        upper[b] = static_cast<uint8_t>(b);
        // Without the locale, or for a byte with no character, only a to z are changed.
        if (utf8 == static_cast<locale_t>(nullptr) || ansi[b] == 0xFFFD) {
            if (b >= 'a' && b <= 'z') {
                upper[b] = static_cast<uint8_t>(b - 'a' + 'A');
            }
            continue;
        }
        const auto u = static_cast<char32_t>(towupper_l(static_cast<wint_t>(ansi[b]), utf8));
        for (int c = 0; c < 256; ++c) {
            if (ansi[c] == u) {
                upper[b] = static_cast<uint8_t>(c);
                break;
            }
        }
    }
    if (utf8 != static_cast<locale_t>(nullptr)) {
        freelocale(utf8);
    }
    return upper;
}

} // namespace

std::unique_ptr<CodePage> codePageFor(unsigned ansiCodePage) {
    for (const auto& p : kPartners) {
        if (p.ansi != ansiCodePage) {
            continue;
        }
        std::array<char32_t, 256> ansi{};
        std::array<char32_t, 256> oem{};
        if (!readTable(p.ansi, ansi) || !readTable(p.oem, oem)) {
            return nullptr;
        }
        return std::make_unique<SingleByteCodePage>(ansi, oem, upperTable(ansi));
    }
    return nullptr;
}

// Fixed at 1251 whatever the locale; null when iconv lacks 1251 or its partner 866.
std::unique_ptr<CodePage> systemCodePage() {
    return codePageFor(1251);
}
