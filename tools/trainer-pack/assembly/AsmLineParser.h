#pragma once

// The parser of one line of assembly text, shared by AssemblyText.cpp (the
// line: labels, prefixes, mnemonic, operands) and AssemblyTerms.cpp (an
// operand's terms: memory, sums, numbers, texts and typed reals).

#include "trainer-pack/assembly/AssemblyText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace assembly_text {

inline constexpr std::string_view kPrefixes[] = {"lock", "rep", "repe", "repz", "repne", "repnz"};
inline constexpr std::string_view kSegments[] = {"es", "cs", "ss", "ds", "fs", "gs"};

inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

template <size_t N>
bool among(const std::string_view (&words)[N], std::string_view word) {
    return std::ranges::find(words, word) != std::end(words);
}

inline int hexDigit(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    const char lower = static_cast<char>(c | 0x20);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

class LineParser {
public:
    explicit LineParser(std::string_view text) : s_(text) {}

    std::variant<AsmLine, AsmSyntaxError> parse();

private:
    bool fail(size_t at, std::string message) {
        if (error_.message.empty()) {
            error_ = AsmSyntaxError{at + 1, std::move(message)};
        }
        return false;
    }

    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r')) {
            ++i_;
        }
    }
    bool atEnd() {
        space();
        return i_ >= s_.size() || s_[i_] == ';' || s_.substr(i_, 2) == "//";
    }
    bool peek(char c) {
        space();
        return i_ < s_.size() && s_[i_] == c;
    }
    bool take(char c) {
        if (peek(c)) {
            ++i_;
            return true;
        }
        return false;
    }
    std::string_view rest() {
        const size_t end = std::min(s_.size(), i_ + 20);
        return s_.substr(i_, end - i_);
    }
    // An identifier at the position, not taken; empty when none.
    std::string_view peekIdentifier() {
        space();
        size_t j = i_;
        if (j < s_.size() && isLetter(s_[j])) {
            while (j < s_.size() && (isLetter(s_[j]) || isDigit(s_[j]))) {
                ++j;
            }
        }
        return s_.substr(i_, j - i_);
    }
    std::string_view identifier() {
        const std::string_view word = peekIdentifier();
        i_ += word.size();
        return word;
    }
    // Whether a ':' follows the identifier at the position (a label or a segment).
    bool colonAfter(std::string_view word) {
        size_t j = i_ + word.size();
        while (j < s_.size() && (s_[j] == ' ' || s_[j] == '\t')) {
            ++j;
        }
        return j < s_.size() && s_[j] == ':';
    }

    bool labels(AsmLine& line);
    bool statement(AsmStatement& out);
    bool operands(AsmStatement& out, bool data);
    bool operand(AsmOperand& out, bool data);
    bool sum(std::vector<AsmTerm>& terms, bool texts);
    bool term(AsmTerm& t, bool texts);
    bool typed(AsmTerm& t);

    // Decimal, 0x1F or 1Fh.
    bool number(uint64_t& out);

    std::string_view s_;
    size_t i_ = 0;
    AsmSyntaxError error_;
};

} // namespace assembly_text
