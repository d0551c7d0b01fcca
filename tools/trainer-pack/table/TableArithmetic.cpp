#include "trainer-pack/table/TableArithmetic.h"

#include "model/AddressExpression.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Deeper than any table nests; a trainer follows at most kMaxPointerDepth pointers anyway.
constexpr size_t kMaxNesting = 64;

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
bool isHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }
// What a simple word (a number, a symbol, a plain module name) is made of.
bool isWordChar(char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '$'; }
// What an unquoted module name may hold: tables write names with '-', '!' and spaces as they are.
bool isRunChar(char c) { return isWordChar(c) || c == '-' || c == '!' || c == ' ' || c == '\t' || isHigh(c); }

// "game.exe", "Tales of Zestiria.exe": a name before a dot and 1 to 8 letters
// and digits, at least one a letter, as the trainer's notation has it.
bool endsInExtension(std::string_view name) {
    size_t n = 0;
    bool letter = false;
    while (n < name.size() && n <= 8 && (isLetter(name[name.size() - 1 - n]) || isDigit(name[name.size() - 1 - n]))) {
        letter = letter || isLetter(name[name.size() - 1 - n]);
        ++n;
    }
    return letter && n <= 8 && n + 1 < name.size() && name[name.size() - 1 - n] == '.';
}

std::string trimmedRight(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

std::string hexText(uint64_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return out;
}

struct Failure {
    std::string message;
};

struct Term {
    bool negative = false;
    std::string text; // a name, a quoted name, "[...]" or aob( )
};

// A sum: its terms that are no numbers, in order, and its numbers folded into
// one, which stands where the first number stood. Sums wrap at 64 bits.
struct Value {
    std::vector<Term> terms;
    uint64_t constant = 0;
    bool hasConstant = false;
    size_t constantAt = 0; // the number of terms before the first number

    [[nodiscard]] bool isConstant() const { return terms.empty(); }

    void add(Value other, bool negative) {
        if (other.hasConstant) {
            if (!hasConstant) {
                hasConstant = true;
                constantAt = terms.size() + std::min(other.constantAt, other.terms.size());
            }
            constant += negative ? ~other.constant + 1 : other.constant;
        }
        for (Term& t : other.terms) {
            t.negative = t.negative != negative;
            terms.push_back(std::move(t));
        }
    }
};

std::string format(const Value& value) {
    std::string out;
    const auto put = [&](bool negative, const std::string& text) {
        if (negative) {
            out += '-';
        } else if (!out.empty()) {
            out += '+';
        }
        out += text;
    };
    // Alone, the number is an address and stays unsigned; beside other terms a
    // wrapped sum reads better as a subtraction.
    const bool showConstant = value.hasConstant && (value.constant != 0 || value.terms.empty());
    const bool negative = !value.terms.empty() && static_cast<int64_t>(value.constant) < 0;
    for (size_t i = 0; i <= value.terms.size(); ++i) {
        if (showConstant && i == value.constantAt) {
            put(negative, hexText(negative ? ~value.constant + 1 : value.constant));
        }
        if (i < value.terms.size()) {
            put(value.terms[i].negative, value.terms[i].text);
        }
    }
    return out.empty() ? "0" : out;
}

class Folder {
public:
    explicit Folder(std::string_view text) : s_(text) {}

    std::string fold() {
        Value value = sum(0);
        space();
        if (i_ < s_.size()) {
            fail(s_[i_] == ')' || s_[i_] == ']' ? "'" + std::string(1, s_[i_]) + "' without its opening bracket"
                                                : "unexpected '" + std::string(1, s_[i_]) + "'");
        }
        return format(value);
    }

private:
    [[noreturn]] void fail(std::string message) const {
        throw Failure{"column " + std::to_string(i_ + 1) + ": " + std::move(message)};
    }
    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) {
            ++i_;
        }
    }
    bool take(char c) {
        space();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }

    Value sum(size_t depth) {
        if (depth > kMaxNesting) {
            fail("brackets nested more than " + std::to_string(kMaxNesting) + " deep");
        }
        Value total;
        bool negative = false;
        if (take('-')) {
            negative = true;
        } else {
            (void)take('+');
        }
        for (;;) {
            total.add(product(depth), negative);
            if (take('+')) {
                negative = false;
            } else if (take('-')) {
                negative = true;
            } else {
                return total;
            }
        }
    }

    Value product(size_t depth) {
        Value value = factor(depth);
        while (take('*')) {
            const size_t at = i_;
            Value other = factor(depth);
            if (value.isConstant() && other.isConstant()) {
                value.constant *= other.constant;
                value.hasConstant = value.hasConstant || other.hasConstant;
            } else if (value.isConstant() && value.constant == 1) {
                value = std::move(other);
            } else if (!(other.isConstant() && other.constant == 1)) {
                i_ = at;
                fail("only numbers multiply: a place times a number is no place");
            }
        }
        space();
        if (i_ < s_.size() && s_[i_] == '/') {
            fail("a division has no place in an address");
        }
        return value;
    }

    Value factor(size_t depth) {
        space();
        if (i_ >= s_.size()) {
            fail("the address ends where a number, a name or a bracket should follow");
        }
        const char c = s_[i_];
        if (c == '(' || c == '[') {
            ++i_;
            Value inner = sum(depth + 1);
            if (!take(c == '(' ? ')' : ']')) {
                fail(std::string("expected '") + (c == '(' ? ')' : ']') + "'");
            }
            if (c == '(') {
                return inner;
            }
            Value pointer;
            pointer.terms.push_back({false, "[" + format(inner) + "]"});
            return pointer;
        }
        if (c == '"') {
            const size_t close = s_.find('"', i_ + 1);
            if (close == std::string_view::npos) {
                fail("a module name in quotes has no closing quote");
            }
            Value name;
            name.terms.push_back({false, std::string(s_.substr(i_, close + 1 - i_))});
            i_ = close + 1;
            return name;
        }
        if (!isRunChar(c) || c == '-' || c == ' ' || c == '\t') {
            fail("unexpected '" + std::string(1, c) + "'");
        }
        return word();
    }

    Value word() {
        size_t run = i_;
        while (run < s_.size() && isRunChar(s_[run])) {
            ++run;
        }
        // The longest name that ends in an extension, at the end of the run or before a '-' or a space.
        for (size_t end = run; end > i_; --end) {
            if (end != run && s_[end] != '-' && s_[end] != ' ' && s_[end] != '\t') {
                continue;
            }
            const std::string name = trimmedRight(s_.substr(i_, end - i_));
            if (endsInExtension(name)) {
                i_ = end;
                // Quoted, so that nothing around it joins it: 100-(game.exe) must not read as "100-game.exe".
                Value module;
                module.terms.push_back({false, "\"" + name + "\""});
                return module;
            }
        }
        size_t end = i_;
        while (end < s_.size() && isWordChar(s_[end])) {
            ++end;
        }
        const std::string_view w = s_.substr(i_, end - i_);
        if (w.empty()) {
            fail("unexpected '" + std::string(1, s_[i_]) + "'");
        }
        std::string lower(w);
        std::ranges::transform(lower, lower.begin(), [](char x) { return static_cast<char>(x | (isLetter(x) ? 0x20 : 0)); });
        Value value;
        if (lower == kProcessModule) {
            i_ = end;
            value.terms.push_back({false, "\"" + std::string(kProcessModule) + "\""});
            return value;
        }
        if (lower == "aob" && s_.substr(end).find_first_not_of(" \t") != std::string_view::npos &&
            s_[s_.find_first_not_of(" \t", end)] == '(') {
            const size_t close = s_.find(')', end);
            if (close == std::string_view::npos) {
                fail("aob( ) has no closing ')'");
            }
            value.terms.push_back({false, std::string(s_.substr(i_, close + 1 - i_))});
            i_ = close + 1;
            return value;
        }
        std::string_view digits = w;
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] | 0x20) == 'x') {
            digits.remove_prefix(2);
        }
        if (!digits.empty() && std::ranges::all_of(digits, isHexDigit)) {
            const size_t significant = std::min(digits.find_first_not_of('0'), digits.size());
            if (digits.size() - significant > 16) {
                fail("the number " + std::string(w) + " does not fit in 64 bits");
            }
            for (const char d : digits.substr(significant)) {
                value.constant = value.constant << 4 | static_cast<uint64_t>(isDigit(d) ? d - '0' : (d | 0x20) - 'a' + 10);
            }
            value.hasConstant = true;
            i_ = end;
            return value;
        }
        value.terms.push_back({false, std::string(w)});
        i_ = end;
        return value;
    }

    std::string_view s_;
    size_t i_ = 0;
};

} // namespace

std::variant<std::string, ArithmeticError> foldTableArithmetic(std::string_view text) {
    if (text.size() > kMaxAddressTextBytes) {
        return ArithmeticError{"longer than " + std::to_string(kMaxAddressTextBytes) + " characters"};
    }
    try {
        return Folder(text).fold();
    } catch (const Failure& f) {
        return ArithmeticError{f.message};
    }
}
