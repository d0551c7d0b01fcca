#pragma once

#include "model/CodePage.h"

#include <array>
#include <cstdint>
#include <unordered_map>

// A single-byte code page and its OEM partner, held as tables of the 256
// characters each. The platform fills the tables (iconv natively); the
// conversions themselves are plain table lookups.
class SingleByteCodePage final : public CodePage {
public:
    // ansi[b] and oem[b]: the Unicode character of byte b (U+FFFD when undefined).
    // upper[b]: the upper-case byte of b in the ANSI code page.
    SingleByteCodePage(const std::array<char32_t, 256>& ansi, const std::array<char32_t, 256>& oem,
                       const std::array<uint8_t, 256>& upper);

    [[nodiscard]] std::string toUpper(std::string_view ansi) const override;
    [[nodiscard]] std::u16string ansiToUtf16(std::string_view ansi) const override;
    [[nodiscard]] std::string ansiToOem(std::string_view ansi) const override;
    [[nodiscard]] std::string utf16ToAnsi(std::u16string_view text) const override;
    [[nodiscard]] std::string ansiToUtf8(std::string_view ansi) const override;
    [[nodiscard]] std::string utf8ToAnsi(std::string_view utf8) const override;

private:
    [[nodiscard]] char fromUnicode(char32_t c) const;

    std::array<char32_t, 256> ansi_;
    std::array<uint8_t, 256> upper_;
    std::array<uint8_t, 256> toOem_;
    std::unordered_map<char32_t, uint8_t> fromUnicode_;
};
