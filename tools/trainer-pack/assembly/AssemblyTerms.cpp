#include "trainer-pack/assembly/AsmLineParser.h"

#include <charconv>

namespace assembly_text {

bool LineParser::operand(AsmOperand& out, bool data) {
    space();
    out.column = i_ + 1;
    if (atEnd() || peek(',')) {
        return fail(i_, "an operand is missing");
    }
    if (!data && (peek('\'') || peek('"'))) {
        return fail(i_, "a text goes only into db");
    }
    const std::string word = lowered(peekIdentifier());
    if (const uint8_t size = operandSizeNamed(word); size != 0 && !colonAfter(word)) {
        identifier();
        if (lowered(peekIdentifier()) == "ptr") {
            identifier();
        }
        out.sizeBytes = size;
        space();
        if (!peek('[') && !among(kSegments, lowered(peekIdentifier()))) {
            return fail(i_, "\"" + word + "\" says the size of a memory operand: " + word + " ptr [...]");
        }
    }
    const std::string segment = lowered(peekIdentifier());
    if (among(kSegments, segment) && colonAfter(segment)) {
        identifier();
        take(':');
        out.segment = segment;
        if (!peek('[')) {
            return fail(i_, "a segment goes with a memory operand: " + segment + ":[...]");
        }
    }
    if (take('[')) {
        out.memory = true;
        const std::string inner = lowered(peekIdentifier());
        if (out.segment.empty() && among(kSegments, inner) && colonAfter(inner)) {
            identifier();
            take(':');
            out.segment = inner;
        }
        if (!sum(out.terms, false)) {
            return false;
        }
        return take(']') || fail(i_, "expected ']'");
    }
    return sum(out.terms, data);
}

bool LineParser::sum(std::vector<AsmTerm>& terms, bool texts) {
    bool negative = take('-');
    for (;;) {
        AsmTerm t;
        if (!term(t, texts)) {
            return false;
        }
        t.negative = negative != t.negative;
        terms.push_back(std::move(t));
        if (take('+')) {
            negative = false;
        } else if (take('-')) {
            negative = true;
        } else {
            return true;
        }
    }
}

bool LineParser::term(AsmTerm& t, bool texts) {
    space();
    t.column = i_ + 1;
    if (i_ >= s_.size()) {
        return fail(i_, "the line ends where a number, a register or a name should follow");
    }
    const char c = s_[i_];
    if (c == '\'' || c == '"') {
        if (!texts) {
            return fail(i_, "a text goes only into db");
        }
        const size_t close = s_.find(c, i_ + 1);
        if (close == std::string_view::npos) {
            return fail(i_, "the text has no closing " + std::string(1, c));
        }
        t.kind = AsmTerm::Kind::Text;
        t.text = std::string(s_.substr(i_ + 1, close - i_ - 1));
        i_ = close + 1;
        return true;
    }
    if (c == '(') {
        return typed(t);
    }
    if (isDigit(c)) {
        if (!number(t.number)) {
            return false;
        }
        if (take('*')) { // scale * register
            const std::string_view name = identifier();
            if (name.empty()) {
                return fail(i_, "a register should follow '*'");
            }
            t.kind = AsmTerm::Kind::Name;
            t.text = std::string(name);
        }
        return true;
    }
    const std::string_view name = identifier();
    if (name.empty()) {
        return fail(i_, "expected a number, a register or a name, not \"" + std::string(rest()) + "\"");
    }
    t.kind = AsmTerm::Kind::Name;
    t.text = std::string(name);
    if (lowered(name) == "st" && take('(')) { // st(1)
        uint64_t index = 0;
        if (!number(index) || !take(')')) {
            return fail(i_, "expected st(0) to st(7)");
        }
        t.text += std::to_string(index);
        return true;
    }
    if (take('*')) {
        return number(t.number);
    }
    return true;
}

bool LineParser::typed(AsmTerm& t) {
    const size_t at = i_;
    take('(');
    const std::string type = lowered(identifier());
    if ((type != "float" && type != "double") || !take(')')) {
        return fail(at, "expected (float) or (double)");
    }
    t.kind = type == "float" ? AsmTerm::Kind::Float : AsmTerm::Kind::Double;
    space();
    const bool minus = take('-');
    space();
    size_t end = i_;
    while (end < s_.size() && (isDigit(s_[end]) || s_[end] == '.' || s_[end] == 'e' || s_[end] == 'E' ||
                               ((s_[end] == '-' || s_[end] == '+') && end > i_ && (s_[end - 1] | 0x20) == 'e'))) {
        ++end;
    }
    double value = 0;
    const auto [stop, ec] = std::from_chars(s_.data() + i_, s_.data() + end, value);
    if (end == i_ || ec != std::errc() || stop != s_.data() + end) {
        return fail(i_, "expected a decimal number after (" + type + "), like (" + type + ")2.5");
    }
    t.real = minus ? -value : value;
    i_ = end;
    return true;
}

bool LineParser::number(uint64_t& out) {
    space();
    const size_t at = i_;
    size_t end = i_;
    while (end < s_.size() && (isDigit(s_[end]) || isLetter(s_[end]))) {
        ++end;
    }
    const std::string_view word = s_.substr(at, end - at);
    std::string_view digits = word;
    unsigned base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] | 0x20) == 'x') {
        digits = word.substr(2);
        base = 16;
    } else if (word.size() > 1 && (word.back() | 0x20) == 'h') {
        digits = word.substr(0, word.size() - 1);
        base = 16;
    }
    if (word.empty() || !isDigit(word[0]) ||
        !std::ranges::all_of(digits, [&](char c) { return base == 16 ? hexDigit(c) >= 0 : isDigit(c); })) {
        return fail(at, "\"" + std::string(word) + "\" is not a number (999, 0x3E7 or 3E7h)");
    }
    uint64_t value = 0;
    for (const char c : digits) {
        const auto digit = static_cast<uint64_t>(hexDigit(c));
        if (value > (UINT64_MAX - digit) / base) {
            return fail(at, "\"" + std::string(word) + "\" does not fit 64 bits");
        }
        value = value * base + digit;
    }
    out = value;
    i_ = end;
    return true;
}

} // namespace assembly_text
