#include "trainer-pack/description/ValueTextCheck.h"

#include "trainer-pack/description/EntryNames.h"
#include "engine/NumberText.h"
#include "model/CodePage.h"
#include "model/EntryTypes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string typeName(uint8_t valueType) {
    return nameOfCode(valueTypeNames(), valueType);
}

std::string quoted(std::string_view ansi, const CodePage& codePage) {
    return "\"" + codePage.ansiToUtf8(ansi) + "\"";
}

// [+-]digits, the whole text.
bool isDecimalInteger(std::string_view text) {
    size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i == text.size()) {
        return false;
    }
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i])) {
            return false;
        }
    }
    return true;
}

// [+-] digits [. digits] [e [+-] digits], at least one digit before the exponent; the whole text.
bool isDecimalReal(std::string_view text) {
    size_t i = 0;
    const auto digits = [&] {
        const size_t start = i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
        }
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return i == text.size();
}

std::optional<std::string> integerProblem(uint8_t valueType, std::string_view text, const CodePage& codePage) {
    const uint32_t width = inlineValueWidth(valueType);
    if (valueType != static_cast<uint8_t>(ValueType::Qword) && (text[0] == 'H' || text[0] == 'h')) {
        std::string_view digits = text.substr(1);
        if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            digits.remove_prefix(2);
        }
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isHexDigit)) {
            return quoted(text, codePage) + " is not \"H\" followed by hexadecimal digits";
        }
        size_t significant = digits.size();
        for (size_t i = 0; i + 1 < digits.size() && digits[i] == '0'; ++i) {
            --significant;
        }
        if (significant > 2 * width) {
            return quoted(text, codePage) + " does not fit a " + typeName(valueType) + " (at most " +
                   std::to_string(2 * width) + " hexadecimal digits)";
        }
        return std::nullopt;
    }
    if (!isDecimalInteger(text)) {
        return quoted(text, codePage) + (valueType == static_cast<uint8_t>(ValueType::Qword)
                                             ? " is not a decimal number"
                                             : " is not a decimal number nor \"H\" followed by hexadecimal digits");
    }
    // Signed or unsigned readings are both fine: "-1" and "255" are the same Byte.
    const int bits = static_cast<int>(8 * width);
    const std::string_view unsignedText = text[0] == '+' ? text.substr(1) : text;
    if (bits == 64) {
        int64_t v = 0;
        const auto [end, ec] = std::from_chars(unsignedText.data(), unsignedText.data() + unsignedText.size(), v);
        if (ec == std::errc()) {
            return std::nullopt;
        }
        return quoted(text, codePage) + " is out of range for a Qword (-9223372036854775808 to 9223372036854775807)";
    }
    const int64_t lowest = -(int64_t{1} << (bits - 1));
    const int64_t highest = (int64_t{1} << bits) - 1;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(unsignedText.data(), unsignedText.data() + unsignedText.size(), v);
    if (ec == std::errc() && v >= lowest && v <= highest) {
        return std::nullopt;
    }
    return quoted(text, codePage) + " is out of range for a " + typeName(valueType) + " (" + std::to_string(lowest) +
           " to " + std::to_string(highest) + ")";
}

std::optional<std::string> realProblem(uint8_t valueType, std::string_view text, const CodePage& codePage) {
    if (text[0] == 'H' || text[0] == 'h') {
        return "an \"H\" prefix is not accepted for a " + typeName(valueType);
    }
    if (!isDecimalReal(text)) {
        return quoted(text, codePage) + " is not a decimal real (digits, a full stop, an optional exponent)";
    }
    // Read as the value box reads it: overflow becomes infinity, and a Float
    // overflows only when rounding to single precision gives infinity.
    const double v = readReal(text);
    const bool tooBig = std::isinf(v) || (valueType == static_cast<uint8_t>(ValueType::Float) &&
                                          std::isinf(roundToFloat(v)));
    if (tooBig) {
        return quoted(text, codePage) + " is out of range for a " + typeName(valueType);
    }
    return std::nullopt;
}

std::optional<std::string> byteStringProblem(std::string_view text, const CodePage& codePage) {
    if (text.size() % 2 != 0) {
        return quoted(text, codePage) + " has an odd number of characters (the value box would put a \"0\" in front)";
    }
    for (size_t i = 0; i < text.size(); i += 2) {
        const std::string_view pair = text.substr(i, 2);
        if (pair[0] == '/') {
            if (codePage.toUpper(pair.substr(1)) != pair.substr(1)) {
                return quoted(pair, codePage) + " would store " + quoted(codePage.toUpper(pair.substr(1)), codePage) +
                       ": the value box turns escaped letters to upper case";
            }
            continue;
        }
        for (const char c : pair) {
            if (!isHexDigit(c)) {
                return quoted(pair, codePage) + " is neither two hexadecimal digits nor \"/\" and a character";
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> valueTextProblem(uint8_t valueType, std::string_view ansi, const CodePage& codePage) {
    if (ansi.empty()) {
        return "the text is empty (leave the field out for no value)";
    }
    switch (static_cast<ValueType>(valueType)) {
    case ValueType::Byte:
    case ValueType::Word:
    case ValueType::Dword:
    case ValueType::Qword:
        if (valueType == static_cast<uint8_t>(ValueType::Qword) && (ansi[0] == 'H' || ansi[0] == 'h')) {
            return std::string("an \"H\" prefix is not accepted for a Qword");
        }
        return integerProblem(valueType, ansi, codePage);
    case ValueType::Float:
    case ValueType::Double:
        return realProblem(valueType, ansi, codePage);
    case ValueType::Text:
        return std::nullopt;
    case ValueType::ByteString:
        return byteStringProblem(ansi, codePage);
    }
    return std::nullopt;
}
