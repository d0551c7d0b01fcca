#include "engine/NumberText.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigitValue(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

size_t skipSpace(std::string_view text, size_t i) {
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    return i;
}

// Reads an optional sign at text[i]; true for a minus.
bool readSign(std::string_view text, size_t& i) {
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        return text[i++] == '-';
    }
    return false;
}

size_t skipDigits(std::string_view text, size_t i) {
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    return i;
}

// Unsigned arithmetic wraps, so an overlong number keeps its low bits without
// any signed overflow.
template <typename U>
U readDecimal(std::string_view text) {
    size_t i = skipSpace(text, 0);
    const bool negative = readSign(text, i);
    U v = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        v = static_cast<U>(v * 10u + static_cast<U>(text[i] - '0'));
    }
    return negative ? static_cast<U>(U{0} - v) : v;
}

} // namespace

uint32_t readDecimal32(std::string_view text) {
    return readDecimal<uint32_t>(text);
}

uint64_t readDecimal64(std::string_view text) {
    return readDecimal<uint64_t>(text);
}

namespace {

template <typename U>
std::optional<U> scanHex(std::string_view text) {
    size_t i = skipSpace(text, 0);
    const bool negative = readSign(text, i);
    // "0x" counts as a prefix only when a digit follows; otherwise the 0 is the number.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        hexDigitValue(text[i + 2]) >= 0) {
        i += 2;
    }
    const size_t first = i;
    U v = 0;
    for (int d = 0; i < text.size() && (d = hexDigitValue(text[i])) >= 0; ++i) {
        v = static_cast<U>(v << 4) | static_cast<U>(d);
    }
    if (i == first) {
        return std::nullopt;
    }
    return negative ? static_cast<U>(U{0} - v) : v;
}

} // namespace

std::optional<uint32_t> scanHex32(std::string_view text) {
    return scanHex<uint32_t>(text);
}

std::optional<uint64_t> scanHex64(std::string_view text) {
    return scanHex<uint64_t>(text);
}

double readReal(std::string_view text) {
    size_t i = skipSpace(text, 0);
    const bool negative = readSign(text, i);
    const size_t start = i;
    const size_t intEnd = skipDigits(text, i);
    size_t end = intEnd;
    size_t fracEnd = intEnd;
    if (end < text.size() && text[end] == '.') {
        fracEnd = skipDigits(text, end + 1);
        end = fracEnd;
    }
    const size_t intDigits = intEnd - start;
    const size_t fracDigits = fracEnd > intEnd ? fracEnd - intEnd - 1 : 0;
    if (intDigits + fracDigits == 0) {
        return 0.0;
    }
    // The exponent belongs to the number only when a digit follows the E and its sign.
    if (end < text.size() && (text[end] == 'E' || text[end] == 'e')) {
        size_t j = end + 1;
        static_cast<void>(readSign(text, j));
        const size_t digitsEnd = skipDigits(text, j);
        if (digitsEnd > j) {
            end = digitsEnd;
        }
    }

    // The span is checked to be a number, so strtod reads all of it. It rounds
    // correctly, gives an infinity for a magnitude beyond a double and a zero
    // (or a subnormal) below one, and reads a full stop in the C locale, which
    // this program never changes. std::from_chars would do the same with 40 KB
    // more code in the runtime executable.
    const std::string number(text.substr(start, end - start));
    const double magnitude = std::strtod(number.c_str(), nullptr);
    return negative ? -magnitude : magnitude;
}

float roundToFloat(double value) {
    // Halfway between the largest float and 2^128: from here on the value rounds to infinity.
    const double overflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    if (std::fabs(value) >= overflow) {
        return static_cast<float>(std::copysign(std::numeric_limits<double>::infinity(), value));
    }
    return static_cast<float>(value);
}
