#include "trainer-pack/assembly/AssemblyText.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

constexpr std::string_view kPrefixes[] = {"lock", "rep", "repe", "repz", "repne", "repnz"};
constexpr std::string_view kSegments[] = {"es", "cs", "ss", "ds", "fs", "gs"};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string lowered(std::string_view text) {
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

int hexDigit(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    const char lower = static_cast<char>(c | 0x20);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

class LineParser {
public:
    explicit LineParser(std::string_view text) : s_(text) {}

    std::variant<AsmLine, AsmSyntaxError> parse() {
        AsmLine line;
        if (s_.size() > kMaxAssemblyLineBytes) {
            return AsmSyntaxError{kMaxAssemblyLineBytes + 1,
                                  "the line is longer than " + std::to_string(kMaxAssemblyLineBytes) + " bytes"};
        }
        if (!labels(line) || !statement(line.statement)) {
            return error_;
        }
        if (!atEnd()) {
            fail(i_, "unexpected \"" + std::string(rest()) + "\"");
            return error_;
        }
        return line;
    }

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

    bool labels(AsmLine& line) {
        for (;;) {
            std::string_view word = peekIdentifier();
            if (word.empty()) {
                return true;
            }
            const size_t at = i_;
            bool slot = false;
            if (lowered(word) == "slot" && !colonAfter(word)) {
                const size_t save = i_;
                i_ += word.size();
                word = peekIdentifier();
                if (word.empty() || !colonAfter(word)) {
                    i_ = save; // `slot` as an instruction's name: the assembler refuses it
                    return true;
                }
                slot = true;
            } else if (!colonAfter(word)) {
                return true;
            }
            i_ += word.size();
            take(':');
            line.labels.push_back({std::string(word), slot, at + 1});
        }
    }

    bool statement(AsmStatement& out) {
        if (atEnd()) {
            return true;
        }
        out.column = i_ + 1;
        std::string word = lowered(identifier());
        while (among(kPrefixes, word)) {
            out.prefixes.push_back(word);
            if (atEnd()) {
                return fail(i_, "\"" + word + "\" prefixes an instruction; none follows");
            }
            out.column = i_ + 1;
            word = lowered(identifier());
        }
        if (word.empty()) {
            return fail(i_, "expected a label or an instruction, not \"" + std::string(rest()) + "\"");
        }
        out.mnemonic = word;
        if (word == "db" || word == "dw" || word == "dd" || word == "dq") {
            out.kind = AsmStatement::Kind::Data;
            return operands(out, true) && (!out.operands.empty() || fail(i_, word + " needs at least one value"));
        }
        if (word == "align" || (word == "nop" && !atEnd() && i_ < s_.size() && isDigit(s_[i_]))) {
            out.kind = word == "align" ? AsmStatement::Kind::Align : AsmStatement::Kind::Nops;
            return operands(out, false);
        }
        out.kind = AsmStatement::Kind::Instruction;
        const std::string form = lowered(peekIdentifier());
        if (form == "short" || form == "near") {
            out.jump = form == "short" ? AsmStatement::JumpForm::Short : AsmStatement::JumpForm::Near;
            identifier();
        }
        return operands(out, false);
    }

    bool operands(AsmStatement& out, bool data) {
        if (atEnd()) {
            return true;
        }
        do {
            AsmOperand operand;
            if (!this->operand(operand, data)) {
                return false;
            }
            out.operands.push_back(std::move(operand));
        } while (take(','));
        return true;
    }

    bool operand(AsmOperand& out, bool data) {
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

    bool sum(std::vector<AsmTerm>& terms, bool texts) {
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

    bool term(AsmTerm& t, bool texts) {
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

    bool typed(AsmTerm& t) {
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

    // Decimal, 0x1F or 1Fh.
    bool number(uint64_t& out) {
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

    std::string_view s_;
    size_t i_ = 0;
    AsmSyntaxError error_;
};

} // namespace

std::variant<AsmLine, AsmSyntaxError> parseAssemblyLine(std::string_view line) { return LineParser(line).parse(); }

uint8_t operandSizeNamed(std::string_view word) {
    struct Size {
        std::string_view name;
        uint8_t bytes;
    };
    constexpr Size kSizes[] = {{"byte", 1},   {"word", 2},     {"dword", 4},    {"qword", 8},
                               {"tword", 10}, {"tbyte", 10},   {"oword", 16},   {"xmmword", 16},
                               {"ymmword", 32}, {"zmmword", 64}};
    for (const Size& size : kSizes) {
        if (size.name == word) {
            return size.bytes;
        }
    }
    return 0;
}
