// Code pages on Windows: the tables of a single-byte code page come from the
// system's own conversions (MultiByteToWideChar, CharUpperBuffW).
#include "common/win32/WindowsApi.h"
#include "model/CodePage.h"
#include "model/SingleByteCodePage.h"

#include <array>

namespace {

struct Partner {
    unsigned ansi;
    unsigned oem;
};
constexpr Partner kPartners[] = {{1250, 852}, {1251, 866}, {1252, 850}, {1253, 737}, {1254, 857}, {1257, 775}};

bool readTable(unsigned cp, std::array<char32_t, 256>& table) {
    CPINFO info{};
    if (!GetCPInfo(cp, &info) || info.MaxCharSize != 1) {
        return false;
    }
    for (int b = 0; b < 256; ++b) {
        const char in = static_cast<char>(b);
        wchar_t out = 0;
        const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, &in, 1, &out, 1);
        table[b] = n == 1 ? static_cast<char32_t>(out) : char32_t{0xFFFD};
    }
    return true;
}

std::array<uint8_t, 256> upperTable(const std::array<char32_t, 256>& ansi) {
    std::array<uint8_t, 256> upper{};
    for (int b = 0; b < 256; ++b) {
        upper[b] = static_cast<uint8_t>(b);
        if (ansi[b] == 0xFFFD) {
            continue; // a byte the code page leaves undefined stays as it is
        }
        wchar_t c = static_cast<wchar_t>(ansi[b]);
        CharUpperBuffW(&c, 1);
        for (int u = 0; u < 256; ++u) {
            if (ansi[u] == static_cast<char32_t>(c)) {
                upper[b] = static_cast<uint8_t>(u);
                break;
            }
        }
    }
    return upper;
}

std::unique_ptr<CodePage> makeCodePage(unsigned ansiCp, unsigned oemCp) {
    std::array<char32_t, 256> ansi{};
    std::array<char32_t, 256> oem{};
    if (!readTable(ansiCp, ansi) || !readTable(oemCp, oem)) {
        return nullptr;
    }
    return std::make_unique<SingleByteCodePage>(ansi, oem, upperTable(ansi));
}

} // namespace

std::unique_ptr<CodePage> codePageFor(unsigned ansiCodePage) {
    for (const auto& p : kPartners) {
        if (p.ansi == ansiCodePage) {
            return makeCodePage(p.ansi, p.oem);
        }
    }
    return nullptr;
}

std::unique_ptr<CodePage> systemCodePage() {
    if (auto cp = makeCodePage(GetACP(), GetOEMCP())) {
        return cp;
    }
    // A multi-byte system code page: fall back to the Cyrillic pair the trainers are written in.
    return codePageFor(1251);
}
