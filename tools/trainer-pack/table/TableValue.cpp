#include "trainer-pack/table/TableValue.h"

#include "trainer-pack/description/ValueTextCheck.h"
#include "model/EntryTypes.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool isInteger(uint8_t valueType) { return valueType <= static_cast<uint8_t>(ValueType::Qword); }

// Hexadecimal text as the value box takes it: "H1F" for the narrow types; a
// Qword takes decimal only, so its bits are written as a signed decimal.
std::optional<std::string> fromHex(uint8_t valueType, std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    if (text.empty() || !std::ranges::all_of(text, isHexDigit)) {
        return std::nullopt;
    }
    if (valueType != static_cast<uint8_t>(ValueType::Qword)) {
        return "H" + std::string(text);
    }
    uint64_t bits = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), bits, 16);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return std::to_string(static_cast<int64_t>(bits));
}

} // namespace

std::optional<std::string> descriptionValue(uint8_t valueType, std::string_view text, bool hex,
                                            const CodePage& codePage) {
    text = trimmed(text);
    if (text.empty()) {
        return std::nullopt;
    }
    std::string value(text);
    if (isInteger(valueType) && hex) {
        auto converted = fromHex(valueType, text);
        if (!converted) {
            return std::nullopt;
        }
        value = std::move(*converted);
    } else if (valueType == static_cast<uint8_t>(ValueType::Float) ||
               valueType == static_cast<uint8_t>(ValueType::Double)) {
        if (value.find('.') == std::string::npos && std::ranges::count(value, ',') == 1) {
            std::ranges::replace(value, ',', '.');
        }
    } else if (valueType == static_cast<uint8_t>(ValueType::ByteString)) {
        std::erase_if(value, [](char c) { return c == ' '; });
    }
    if (valueType != static_cast<uint8_t>(ValueType::Text) && valueTextProblem(valueType, value, codePage)) {
        return std::nullopt;
    }
    return value;
}
