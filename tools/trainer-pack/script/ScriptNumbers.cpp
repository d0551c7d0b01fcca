#include "trainer-pack/script/ScriptNumbers.h"

#include "trainer-pack/assembly/AsmOperands.h"
#include "trainer-pack/assembly/AssemblyText.h"
#include "trainer-pack/table/TableText.h"

#include <algorithm>
#include <array>

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '@'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
bool isWordChar(char c) { return isLetter(c) || isDigit(c); }

// Words of an operand that are neither numbers nor names.
constexpr std::array<std::string_view, 5> kKeywords = {"ptr", "short", "near", "far", "st"};

bool isRegister(std::string_view word) {
    return registerNamed(word, asmjit::Arch::kX64).has_value() || registerNamed(word, asmjit::Arch::kX86).has_value();
}

bool isKeyword(std::string_view lower) {
    return std::ranges::find(kKeywords, lower) != kKeywords.end() || operandSizeNamed(lower) != 0;
}

std::optional<uint64_t> digitsValue(std::string_view digits, unsigned base) {
    if (digits.empty()) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (const char c : digits) {
        const unsigned digit = isDigit(c) ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
        if ((base == 10 && !isDigit(c)) || (base == 16 && !isHexDigit(c)) || value > (UINT64_MAX - digit) / base) {
            return std::nullopt;
        }
        value = value * base + digit;
    }
    return value;
}

} // namespace

std::optional<uint64_t> scriptNumber(std::string_view text, bool decimal) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    if (text.starts_with('#')) {
        return digitsValue(text.substr(1), 10);
    }
    if (text.starts_with('$')) {
        return digitsValue(text.substr(1), 16);
    }
    if (text.size() > 2 && text[0] == '0' && (text[1] | 0x20) == 'x') {
        return digitsValue(text.substr(2), 16);
    }
    return digitsValue(text, decimal ? 10 : 16);
}

ConvertedOperands convertOperands(std::string_view s, const ScriptNames& names) {
    ConvertedOperands out;
    std::string& text = out.text;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\'' || c == '"') { // a text of db, as it is
            const size_t close = s.find(c, i + 1);
            const size_t end = close == std::string_view::npos ? s.size() : close + 1;
            text.append(s.substr(i, end - i));
            i = end;
            continue;
        }
        if (c == '(') { // (float)2.5 and (double)-1e3 are decimal in both languages
            const size_t close = s.find(')', i);
            const std::string type = close == std::string_view::npos ? "" : lowered(s.substr(i + 1, close - i - 1));
            if (type == "float" || type == "double") {
                text += "(" + type + ")";
                i = close + 1;
                while (i < s.size() && (s[i] == ' ' || s[i] == '#')) {
                    ++i;
                }
                if (i < s.size() && s[i] == '-') {
                    text += s[i++];
                }
                for (; i < s.size() && (isDigit(s[i]) || s[i] == '.' || (s[i] | 0x20) == 'e' ||
                                        ((s[i] == '-' || s[i] == '+') && (s[i - 1] | 0x20) == 'e'));
                     ++i) {
                    text += s[i];
                }
                continue;
            }
        }
        if (c == '#' && i + 1 < s.size() && isDigit(s[i + 1])) { // decimal, which the assembly text takes as it is
            ++i;
            while (i < s.size() && isDigit(s[i])) {
                text += s[i++];
            }
            continue;
        }
        if (c == '$' && i + 1 < s.size() && isHexDigit(s[i + 1])) {
            text += "0x";
            ++i;
            while (i < s.size() && isHexDigit(s[i])) {
                text += s[i++];
            }
            continue;
        }
        if (!isWordChar(c)) {
            text += c;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < s.size() && (isWordChar(s[end]) || s[end] == '.')) {
            ++end;
        }
        const std::string_view word = s.substr(i, end - i);
        const std::string lower = lowered(word);
        i = end;
        if (isKeyword(lower) || isRegister(lower)) {
            text += word;
        } else if (const auto spelt = names(lower)) {
            text += *spelt;
        } else if (lower.size() > 2 && lower.starts_with("0x") && std::ranges::all_of(lower.substr(2), isHexDigit)) {
            text += word;
        } else if (std::ranges::all_of(lower, isHexDigit)) {
            text += "0x";
            text += word;
        } else if (lower.size() > 1 && isDigit(lower[0]) && lower.back() == 'h' &&
                   std::ranges::all_of(std::string_view(lower).substr(0, lower.size() - 1), isHexDigit)) {
            text += word; // 0FFh: hexadecimal in both
        } else {
            text += word;
            out.unknown.emplace_back(word);
        }
    }
    return out;
}

bool namesWideRegisters(std::string_view script) {
    for (size_t i = 0; i < script.size();) {
        if (!isLetter(script[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < script.size() && isWordChar(script[end])) {
            ++end;
        }
        const std::string_view word = script.substr(i, end - i);
        if (registerNamed(word, asmjit::Arch::kX64) && !registerNamed(word, asmjit::Arch::kX86)) {
            return true;
        }
        i = end;
    }
    return false;
}
