#include "engine/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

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

std::optional<uint32_t> scanHex32(std::string_view text) {
    size_t i = skipSpace(text, 0);
    const bool negative = readSign(text, i);
    // "0x" counts as a prefix only when a digit follows; otherwise the 0 is the number.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        hexDigitValue(text[i + 2]) >= 0) {
        i += 2;
    }
    const size_t first = i;
    uint32_t v = 0;
    for (int d = 0; i < text.size() && (d = hexDigitValue(text[i])) >= 0; ++i) {
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    if (i == first) {
        return std::nullopt;
    }
    return negative ? 0u - v : v;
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
    int64_t exponent = 0;
    if (end < text.size() && (text[end] == 'E' || text[end] == 'e')) {
        size_t j = end + 1;
        const bool negativeExponent = readSign(text, j);
        const size_t digitsEnd = skipDigits(text, j);
        if (digitsEnd > j) {
            constexpr int64_t kCap = int64_t{1} << 40; // far beyond any double; no overflow
            for (; j < digitsEnd; ++j) {
                exponent = exponent < kCap ? exponent * 10 + (text[j] - '0') : kCap;
            }
            exponent = negativeExponent ? -exponent : exponent;
            end = digitsEnd;
        }
    }

    double magnitude = 0.0;
    const char* first = text.data() + start;
    const auto [ptr, ec] = std::from_chars(first, text.data() + end, magnitude, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: tell which by the place of the
        // leading nonzero digit (10^k <= value < 10^(k+1) gives k + 1).
        size_t lead = 0;
        const std::string_view digits = text.substr(start, end - start);
        while (lead < digits.size() && (digits[lead] == '0' || digits[lead] == '.')) {
            ++lead;
        }
        const auto leadIndex = static_cast<int64_t>(lead < intDigits ? lead : lead - 1);
        const int64_t place = static_cast<int64_t>(intDigits) - leadIndex + exponent;
        magnitude = place > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc{} || ptr != text.data() + end) {
        magnitude = 0.0; // cannot happen: the span was checked to be a number
    }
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
