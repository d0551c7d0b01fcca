#include "model/AddressExpression.h"

#include <algorithm>
#include <charconv>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isLetterOrDigit(char c) { return isLetter(c) || (c >= '0' && c <= '9'); }
// What numbers, identifiers and names of old (letters, digits, '.' and '_') are made of.
bool isWordChar(char c) { return isLetterOrDigit(c) || c == '_' || c == '.'; }
// What an unquoted module name may hold besides: '-', which also joins terms
// (moduleNameLength tells which it is), and '!', which nothing else uses.
bool isNameChar(char c) { return isWordChar(c) || c == '-' || c == '!'; }
// Without the cast a byte from 0x80 up could be negative where char is signed, pass as below 0x20,
// and make quoted UTF-8 names fail.
bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}
// Inside aob( ) a name ends only at the comma, so names with '-' need no quotes there.
bool isPatternNameChar(char c) { return !isSpace(c) && c != ',' && c != ')' && c != '(' && c != '"' && c != '['; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The hexadecimal digits of a number word ("0x1A", "1A"), or nothing when the word is not a number.
std::string_view numberDigits(std::string_view word) {
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
    }
    if (word.empty() || !std::ranges::all_of(word, isHexDigit)) {
        return {};
    }
    return word;
}

bool startsHexPrefix(std::string_view word) {
    return word.size() >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
}

// A letter or '_', then letters, digits and '_'.
bool isIdentifier(std::string_view word) {
    return !word.empty() && (isLetter(word[0]) || word[0] == '_') &&
           std::ranges::all_of(word, [](char c) { return isLetterOrDigit(c) || c == '_'; });
}

// "game.exe", "Pirates!.exe", "x.x64": a non-empty name, a dot and 1 to 8
// letters and digits, at least one a letter ("10.5" is no name).
bool endsInExtension(std::string_view name) {
    size_t n = 0; // letters and digits at the end, up to one too many
    bool letter = false;
    while (n < name.size() && n <= 8 && isLetterOrDigit(name[name.size() - 1 - n])) {
        letter = letter || isLetter(name[name.size() - 1 - n]);
        ++n;
    }
    // For "game.exe" n stops at 3 on the dot, with four characters before it; for ".exe" n + 1
    // equals the size, so the name before the dot is empty and the test fails.
    return letter && n <= 8 && n + 1 < name.size() && name[name.size() - 1 - n] == '.';
}

// The length of the unquoted module name that `text` starts with, or 0. A
// '-' joins terms as well, so the name ends at the last place (the end of
// the name characters, or a '-') where what came before ends in an extension.
size_t moduleNameLength(std::string_view text) {
    size_t run = 0;
    while (run < text.size() && isNameChar(text[run])) {
        ++run;
    }
    // Tried from the longest end down, so "a.exe-b.dll" is one name. In "game.exe-10" the whole
    // run of 11 ends in "10", which has no letter; the '-' at 8 follows "game.exe", so 8 is
    // returned and -10 stays for the next term.
    for (size_t end = run; end > 0; --end) {
        if ((end == run || text[end] == '-') && endsInExtension(text.substr(0, end))) {
            return end;
        }
    }
    return 0;
}

// Only for characters that isHexDigit accepts. Setting bit 0x20 turns 'A' to 'F' into lower case:
// 'C' becomes 'c', 2 past 'a', and gives 12.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    return (c | 0x20) - 'a' + 10;
}

// Parse failures unwind to parseAddressExpression, which turns them into the result.
struct Failure {
    // Byte offset from 0, not a character count; the result's column is one more.
    size_t position;
    std::string message;
};

class Parser {
public:
    Parser(std::string_view text, const KnownSymbol& knownSymbol) : text_(text), knownSymbol_(knownSymbol) {}

    AddressExpression parse() {
        AddressExpression expression;
        expression.terms = sum(0);
        skipSpace();
        if (!atEnd()) {
            if (peek() == ']') {
                fail("']' without a matching '['");
            }
            fail("unexpected '" + characterHere() + "' after the expression; terms are joined with + or -");
        }
        return expression;
    }

private:
    std::vector<AddressTerm> sum(size_t depth) {
        std::vector<AddressTerm> terms;
        skipSpace();
        bool negative = false;
        size_t sign = pos_;
        if (!atEnd() && (peek() == '+' || peek() == '-')) {
            negative = take() == '-';
            skipSpace();
        }
        for (;;) {
            AddressTerm t = term(depth);
            skipSpace();
            if (!atEnd() && peek() == '*') {
                t = scaled(std::move(t), depth);
            }
            if (negative && t.kind == AddressTerm::Kind::Module) {
                pos_ = sign;
                fail("a module's base is an address: it cannot be subtracted");
            }
            t.negative = negative;
            terms.push_back(std::move(t));
            skipSpace();
            if (atEnd() || (peek() != '+' && peek() != '-')) {
                return terms;
            }
            sign = pos_;
            negative = take() == '-';
            skipSpace();
        }
    }

    AddressTerm term(size_t depth) {
        if (atEnd()) {
            fail("the expression ends where a number, a module name, '[' or aob( ) should follow");
        }
        const char c = peek();
        if (c == '[') {
            const size_t open = pos_;
            // The outermost sum has depth 0 and each '[' adds one, so this bounds the recursion of
            // sum and term on text with many brackets.
            if (depth >= kMaxPointerDepth) {
                fail("more than " + std::to_string(kMaxPointerDepth) + " nested [ ]");
            }
            ++pos_;
            AddressTerm t;
            t.kind = AddressTerm::Kind::Pointer;
            t.inner = sum(depth + 1);
            skipSpace();
            if (atEnd() || peek() != ']') {
                fail("expected ']' to close the '[' at column " + std::to_string(open + 1));
            }
            ++pos_;
            return t;
        }
        if (c == '"') {
            const size_t open = pos_;
            AddressTerm t;
            t.kind = AddressTerm::Kind::Module;
            t.module = quotedName();
            // quotedName lets the whole-process name through because pattern accepts it; as a term
            // it has no address to add.
            if (t.module == kWholeProcess) {
                pos_ = open;
                fail("the whole process (*) has no base: it goes only into aob(*, ...)");
            }
            return t;
        }
        // '-' may stand inside a name but cannot start one, so the second sign of "10--4" is
        // refused here.
        if (!isNameChar(c) || c == '-') {
            if (static_cast<unsigned char>(c) >= 0x80) {
                fail("unexpected '" + characterHere() +
                     "'; a module name with other characters than letters, digits, '_', '.', '-' and '!' is "
                     "written in double quotes (\"my game.exe\"+10)");
            }
            fail("unexpected '" + characterHere() + "'; expected a number, a module name, '[' or aob( )");
        }
        const size_t start = pos_;
        const std::string_view rest = text_.substr(start);
        const std::string_view word = rest.substr(0, wordLength(rest, isWordChar));
        // "aob" is special only with a '(' next, spaces allowed between; otherwise it goes on to
        // be tried as any other word.
        if (equalsIgnoringCase(word, "aob") && nextNonSpace(start + word.size()) == '(') {
            pos_ += word.size();
            return pattern();
        }
        // Before the number test: the word of "10-game.exe" is just "10", and reading that first
        // would leave -game.exe as a subtracted module.
        if (const size_t length = moduleNameLength(rest); length != 0) {
            pos_ += length;
            AddressTerm t;
            t.kind = AddressTerm::Kind::Module;
            t.module = std::string(rest.substr(0, length));
            return t;
        }
        pos_ += word.size();
        if (const std::string_view digits = numberDigits(word); !digits.empty()) {
            return number(digits, start);
        }
        if (startsHexPrefix(word)) {
            pos_ = start;
            fail("\"" + std::string(word) + "\" is not a hexadecimal number");
        }
        // Reached only by words that are no number, so a symbol named BEEF cannot be used: it
        // reads as hexadecimal. With an empty knownSymbol_ no word is a symbol.
        if (isIdentifier(word) && knownSymbol_ && knownSymbol_(word)) {
            AddressTerm t;
            t.kind = AddressTerm::Kind::Symbol;
            t.symbol = std::string(word);
            return t;
        }
        pos_ = start;
        const std::string token(rest.substr(0, wordLength(rest, [](char x) { return isWordChar(x) || x == '!'; })));
        if (isIdentifier(token)) {
            fail("unknown name \"" + token + "\"; a module name ends in its extension (" + token +
                 ".dll) or is written in double quotes");
        }
        fail("\"" + token +
             "\" is neither a hexadecimal number nor a module name; a module name ends in its extension "
             "(game.exe) or is written in double quotes");
    }

    // `left` * the term at the '*': a number and a [ ] in either order make an index.
    AddressTerm scaled(AddressTerm left, size_t depth) {
        const size_t star = pos_;
        ++pos_;
        skipSpace();
        AddressTerm right = term(depth);
        const auto isRead = [](const AddressTerm& t) { return t.kind == AddressTerm::Kind::Pointer && !t.index; };
        const auto isNumber = [](const AddressTerm& t) { return t.kind == AddressTerm::Kind::Number; };
        if (!(isNumber(left) && isRead(right)) && !(isRead(left) && isNumber(right))) {
            pos_ = star;
            fail("'*' multiplies a value read from the game, in [ ], by a number: 1C*[game.exe+10]");
        }
        AddressTerm t = isNumber(left) ? std::move(right) : std::move(left);
        t.index = true;
        t.number = isNumber(left) ? left.number : right.number;
        skipSpace();
        if (!atEnd() && peek() == '*') {
            fail("one number times one [ ] makes an index; multiply the numbers yourself");
        }
        return t;
    }

    AddressTerm number(std::string_view digits, size_t start) {
        // Leading zeros do not count towards the 16 digits that fill 64 bits: 18 zeros and 1A are
        // accepted as 1A. A number of zeros alone skips the conversion and leaves t.number as
        // AddressTerm sets it up.
        const auto significant = digits.find_first_not_of('0');
        if (significant != std::string_view::npos && digits.size() - significant > 16) {
            pos_ = start;
            fail("the number " + std::string(digits) + " does not fit in 64 bits");
        }
        AddressTerm t;
        t.kind = AddressTerm::Kind::Number;
        if (significant != std::string_view::npos) {
            const std::string_view value = digits.substr(significant);
            std::from_chars(value.data(), value.data() + value.size(), t.number, 16);
        }
        return t;
    }

    // aob(module, 48 8B ?? 05): the word "aob" is taken already.
    AddressTerm pattern() {
        skipSpace();
        ++pos_; // '('
        skipSpace();
        AddressTerm t;
        t.kind = AddressTerm::Kind::Pattern;
        if (!atEnd() && peek() == '"') {
            t.module = quotedName();
        } else {
            // Ends at a space too, so a name holding one must be quoted: in aob(my game.exe, 48)
            // the name is "my" and the missing comma is reported.
            t.module = std::string(takeWhile(isPatternNameChar));
            if (t.module.empty()) {
                fail("aob( ) needs a module name, or * for the whole process, first: aob(game.exe, 48 8B ?? 05)");
            }
        }
        skipSpace();
        if (atEnd() || peek() != ',') {
            fail("expected ',' between the module name and the bytes of aob( )");
        }
        ++pos_;
        t.pattern = patternBytes();
        return t;
    }

    BytePattern patternBytes() {
        BytePattern p;
        const size_t first = pos_;
        for (;;) {
            skipSpace();
            if (atEnd()) {
                fail("expected ')' to close aob( )");
            }
            if (peek() == ')') {
                ++pos_;
                break;
            }
            const size_t start = pos_;
            const std::string_view token = takeWhile([](char c) { return isHexDigit(c) || c == '?'; });
            if (token.empty()) {
                fail("unexpected '" + characterHere() + "' in the bytes of aob( ); write bytes like 48 8B ?? 05");
            }
            if (token == "?") {
                p.bytes.push_back(0);
                p.fixed.push_back(0);
                continue;
            }
            if (token.size() % 2 != 0) {
                pos_ = start;
                fail("\"" + std::string(token) + "\" is not a whole number of bytes (two digits each)");
            }
            for (size_t i = 0; i < token.size(); i += 2) {
                const char hi = token[i];
                const char lo = token[i + 1];
                if (hi == '?' && lo == '?') {
                    p.bytes.push_back(0);
                    p.fixed.push_back(0);
                } else if (hi == '?' || lo == '?') {
                    pos_ = start + i;
                    fail("half-byte wildcards are not supported; write ?? for a whole byte");
                } else {
                    p.bytes.push_back(static_cast<uint8_t>(hexValue(hi) << 4 | hexValue(lo)));
                    p.fixed.push_back(1);
                }
            }
            if (p.bytes.size() > kMaxPatternBytes) {
                pos_ = start;
                fail("a pattern has at most " + std::to_string(kMaxPatternBytes) + " bytes");
            }
        }
        if (p.bytes.empty()) {
            pos_ = first;
            fail("aob( ) needs at least one byte");
        }
        if (std::ranges::find(p.fixed, uint8_t{1}) == p.fixed.end()) {
            pos_ = first;
            fail("a pattern of wildcards alone matches anywhere; give at least one fixed byte");
        }
        return p;
    }

    // No escapes: no file name holds a '"'.
    std::string quotedName() {
        // Called with pos_ on the opening quote. On success pos_ is just past the closing one; on
        // failure it goes back to the opening quote, or to the control character found.
        const size_t open = pos_;
        ++pos_;
        size_t close = pos_;
        for (; close < text_.size() && text_[close] != '"'; ++close) {
            if (isControl(text_[close])) {
                pos_ = close;
                fail("a control character in the module name");
            }
        }
        if (close == text_.size()) {
            pos_ = open;
            fail("missing closing '\"' of the module name");
        }
        if (close == pos_) {
            pos_ = open;
            fail("the module name is empty");
        }
        std::string name(text_.substr(pos_, close - pos_));
        pos_ = close + 1;
        return name;
    }

    template <typename Predicate>
    std::string_view takeWhile(Predicate accept) {
        const size_t start = pos_;
        while (!atEnd() && accept(peek())) {
            ++pos_;
        }
        return text_.substr(start, pos_ - start);
    }

    // Unlike takeWhile, leaves pos_ alone, so term can measure a word and try several readings
    // before taking it.
    template <typename Predicate>
    static size_t wordLength(std::string_view text, Predicate accept) {
        size_t n = 0;
        while (n < text.size() && accept(text[n])) {
            ++n;
        }
        return n;
    }

    char nextNonSpace(size_t p) const {
        while (p < text_.size() && isSpace(text_[p])) {
            ++p;
        }
        return p < text_.size() ? text_[p] : '\0';
    }

    void skipSpace() {
        while (!atEnd() && isSpace(peek())) {
            ++pos_;
        }
    }
    // The whole UTF-8 character at the position, so that a message never cuts one.
    [[nodiscard]] std::string characterHere() const {
        // Needs a position before the end. Continuation bytes have the form 10xxxxxx, so for C3 A9
        // the A9 is joined to the C3; the limit of 4 stops a run of stray ones.
        size_t end = pos_ + 1;
        while (end < text_.size() && end - pos_ < 4 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) {
            ++end;
        }
        return std::string(text_.substr(pos_, end - pos_));
    }
    [[nodiscard]] bool atEnd() const { return pos_ >= text_.size(); }
    [[nodiscard]] char peek() const { return text_[pos_]; }
    char take() { return text_[pos_++]; }
    [[noreturn]] void fail(std::string message) const { throw Failure{pos_, std::move(message)}; }

    std::string_view text_;
    const KnownSymbol& knownSymbol_;
    size_t pos_ = 0;
};

char hexDigit(unsigned v) { return "0123456789ABCDEF"[v & 0xF]; }

// Digits come out lowest first and are reversed: 0x1A stores 'A', '1' and returns "1A". The loop
// runs once even for 0, which gives "0", and 64 bits fill at most the 16 places.
std::string hexNumber(uint64_t v) {
    char digits[16];
    size_t n = 0;
    do {
        digits[n++] = hexDigit(static_cast<unsigned>(v & 0xF));
        v >>= 4;
    } while (v != 0);
    return {std::reverse_iterator(digits + n), std::reverse_iterator(digits)};
}

// A module name as a term: plain when every runtime reads it back as that
// name, else in quotes ("Game-Win64-Shipping.exe" reads as three terms in
// runtimes older than the names with '-').
std::string termName(const std::string& name) {
    const bool plain = std::ranges::all_of(name, isWordChar) && endsInExtension(name) && !startsHexPrefix(name);
    return plain ? name : "\"" + name + "\"";
}

std::string patternName(const std::string& name) {
    const bool plain = !name.empty() && std::ranges::all_of(name, isPatternNameChar);
    return plain ? name : "\"" + name + "\"";
}

void formatSum(const std::vector<AddressTerm>& terms, std::string& out) {
    for (size_t i = 0; i < terms.size(); ++i) {
        const AddressTerm& t = terms[i];
        if (t.negative) {
            out += '-';
        } else if (i > 0) {
            out += '+';
        }
        switch (t.kind) {
        case AddressTerm::Kind::Number:
            out += hexNumber(t.number);
            break;
        case AddressTerm::Kind::Module:
            out += termName(t.module);
            break;
        case AddressTerm::Kind::Pattern:
            out += "aob(" + patternName(t.module) + ", " + formatBytePattern(t.pattern) + ")";
            break;
        case AddressTerm::Kind::Pointer:
            if (t.index) {
                out += hexNumber(t.number);
                out += '*';
            }
            out += '[';
            formatSum(t.inner, out);
            out += ']';
            break;
        case AddressTerm::Kind::Symbol:
            out += t.symbol;
            break;
        }
    }
}

} // namespace

// The length is tested before parsing; the position reported is that of the first byte over the
// limit. Only Failure is turned into a result, so other exceptions, such as a failed allocation,
// reach the caller.
std::variant<AddressExpression, AddressSyntaxError> parseAddressExpression(std::string_view text,
                                                                           const KnownSymbol& knownSymbol) {
    if (text.size() > kMaxAddressTextBytes) {
        return AddressSyntaxError{kMaxAddressTextBytes + 1,
                                  "longer than " + std::to_string(kMaxAddressTextBytes) + " characters"};
    }
    try {
        return Parser(text, knownSymbol).parse();
    } catch (const Failure& f) {
        return AddressSyntaxError{f.position + 1, f.message};
    }
}

// Gives one uniform spelling, not the text that was parsed: "0x1a + 4" comes back as "1A+4".
std::string formatAddressExpression(const AddressExpression& expression) {
    std::string out;
    formatSum(expression.terms, out);
    return out;
}

std::string formatBytePattern(const BytePattern& pattern) {
    std::string out;
    for (size_t i = 0; i < pattern.bytes.size(); ++i) {
        if (i > 0) {
            out += ' ';
        }
        // A byte without an entry in fixed prints as a wildcard instead of reading past the end.
        if (i < pattern.fixed.size() && pattern.fixed[i] != 0) {
            out += hexDigit(pattern.bytes[i] >> 4u);
            out += hexDigit(pattern.bytes[i]);
        } else {
            out += "??";
        }
    }
    return out;
}

// Accepts one number term that is not negative and fits in 32 bits, up to FFFFFFFF. "400000+10" is
// refused, since terms are not added up. `address` is written only on success.
bool isPlainAddress(const AddressExpression& expression, uint32_t& address) {
    if (expression.terms.size() != 1) {
        return false;
    }
    const AddressTerm& t = expression.terms.front();
    if (t.kind != AddressTerm::Kind::Number || t.negative || t.number > 0xFFFFFFFFu) {
        return false;
    }
    address = static_cast<uint32_t>(t.number);
    return true;
}
