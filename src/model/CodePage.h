#pragma once

#include <memory>
#include <string>
#include <string_view>

// Conversions between the single-byte ANSI code page of the texts (archive
// strings, the value box), its OEM partner, UTF-16 and UTF-8 (what the
// windows of this program are given). Every conversion keeps going on
// characters it cannot map: a missing character becomes '?'.
class CodePage {
public:
    virtual ~CodePage() = default;

    // Upper case by the rules of the ANSI code page; same length.
    [[nodiscard]] virtual std::string toUpper(std::string_view ansi) const = 0;
    // UTF-16 code units of the ANSI text.
    [[nodiscard]] virtual std::u16string ansiToUtf16(std::string_view ansi) const = 0;
    // The ANSI text in the OEM code page; same length.
    [[nodiscard]] virtual std::string ansiToOem(std::string_view ansi) const = 0;
    [[nodiscard]] virtual std::string utf16ToAnsi(std::u16string_view text) const = 0;
    [[nodiscard]] virtual std::string ansiToUtf8(std::string_view ansi) const = 0;
    [[nodiscard]] virtual std::string utf8ToAnsi(std::string_view utf8) const = 0;
};

// The code page pair of this system: on Windows the system's ANSI and OEM
// code pages; elsewhere Windows-1251 and 866.
[[nodiscard]] std::unique_ptr<CodePage> systemCodePage();

// A given single-byte Windows code page with its OEM partner (1251 with 866,
// 1252 with 850, ...); null when the code page is not one we know.
[[nodiscard]] std::unique_ptr<CodePage> codePageFor(unsigned ansiCodePage);
