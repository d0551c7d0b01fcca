#include "trainer-pack/description/DescriptionFields.h"

#include "input/HotkeyText.h"
#include "model/CodePage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace {

std::string lowered(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string joined(std::span<const std::string_view> names) {
    std::string out;
    for (const auto n : names) {
        out += out.empty() ? "" : ", ";
        out += n;
    }
    return out;
}

// One UTF-8 character at text[i] (the JSON reader has checked the encoding).
std::string_view nextCharacter(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return text.substr(i, length);
}

} // namespace

size_t characterColumn(std::string_view text, size_t byteColumn) {
    size_t column = 1;
    for (size_t i = 0; i + 1 < byteColumn && i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return column;
}

void FieldReader::error(const std::string& where, std::string_view field, const std::string& message) {
    result_.errors.push_back(where + ": field \"" + std::string(field) + "\": " + message);
}

void FieldReader::warning(const std::string& where, std::string_view field, const std::string& message) {
    result_.warnings.push_back(where + ": field \"" + std::string(field) + "\": " + message);
}

void FieldReader::rejectUnknownFields(const std::string& where, const DescriptionJson& object,
                                      std::span<const std::string_view> known) {
    for (const auto& [key, value] : object.items()) {
        if (std::ranges::find(known, key) != known.end()) {
            continue;
        }
        std::string message = "unknown field";
        for (const auto k : known) {
            if (lowered(k) == lowered(key)) {
                message += "; did you mean \"" + std::string(k) + "\"?";
            }
        }
        if (message == "unknown field") {
            message += "; known fields are " + joined(known);
        }
        error(where, key, message);
    }
}

std::optional<std::string> FieldReader::text(const std::string& where, std::string_view field,
                                             const DescriptionJson& value) {
    if (!value.is_string()) {
        error(where, field, std::string("expected a string, got ") + value.type_name());
        return std::nullopt;
    }
    const auto& utf8 = value.get_ref<const std::string&>();
    if (utf8.find('\0') != std::string::npos) {
        error(where, field, "contains a NUL character");
        return std::nullopt;
    }
    std::string ansi = codePage_.utf8ToAnsi(utf8);
    if (codePage_.ansiToUtf8(ansi) != utf8) {
        error(where, field, "\"" + utf8 + "\" has characters that code page " + std::to_string(codePageNumber_) +
                                " cannot hold: " + unrepresentable(utf8));
        return std::nullopt;
    }
    return ansi;
}

std::optional<std::string> FieldReader::shownText(const std::string& where, std::string_view field,
                                                  const DescriptionJson& value, std::optional<std::string>& utf8,
                                                  bool name) {
    if (!value.is_string()) {
        error(where, field, std::string("expected a string, got ") + value.type_name());
        return std::nullopt;
    }
    const auto& text = value.get_ref<const std::string&>();
    if (text.find('\0') != std::string::npos) {
        error(where, field, "contains a NUL character");
        return std::nullopt;
    }
    std::string ansi = codePage_.utf8ToAnsi(text);
    if (codePage_.ansiToUtf8(ansi) != text) {
        utf8 = text;
        if (name) {
            std::ranges::replace_if(*utf8, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, ' ');
        }
    }
    return ansi;
}

std::optional<bool> FieldReader::flag(const std::string& where, std::string_view field,
                                      const DescriptionJson& value) {
    if (!value.is_boolean()) {
        error(where, field, std::string("expected true or false, got ") + value.type_name());
        return std::nullopt;
    }
    return value.get<bool>();
}

std::optional<uint32_t> FieldReader::number(const std::string& where, std::string_view field,
                                            const DescriptionJson& value) {
    if (value.is_number_unsigned() && value.get<uint64_t>() <= 0xFFFFFFFFu) {
        return static_cast<uint32_t>(value.get<uint64_t>());
    }
    if (value.is_number_integer() || (value.is_number_float() && std::abs(value.get<double>()) >= 4294967296.0)) {
        error(where, field, value.dump() + " is out of range (0 to 4294967295)");
    } else if (value.is_number_float()) {
        error(where, field, "expected a whole number, got " + value.dump());
    } else {
        error(where, field, std::string("expected a number, got ") + value.type_name());
    }
    return std::nullopt;
}

std::optional<EntryPlace> FieldReader::place(const std::string& where, std::string_view field,
                                             const DescriptionJson& value) {
    if (value.is_number()) { // decimal, as always
        if (const auto fixed = number(where, field, value)) {
            return EntryPlace{*fixed, std::nullopt, std::nullopt};
        }
        return std::nullopt;
    }
    if (!value.is_string()) {
        error(where, field,
              std::string("expected a number or an address text like \"0x00401000\" or \"game.exe+1A2B3C\", got ") +
                  value.type_name());
        return std::nullopt;
    }
    const auto& text = value.get_ref<const std::string&>();
    auto parsed = parseAddressExpression(text, [&](std::string_view name) { return symbols_.contains(name); });
    if (const auto* fault = std::get_if<AddressSyntaxError>(&parsed)) {
        error(where, field, "column " + std::to_string(characterColumn(text, fault->column)) + ": " + fault->message);
        return std::nullopt;
    }
    auto& expression = std::get<AddressExpression>(parsed);
    // "0x00401000" and "401000" are what the archive holds by itself: older
    // runtimes keep working with them.
    if (uint32_t fixed = 0; isPlainAddress(expression, fixed)) {
        return EntryPlace{fixed, std::nullopt, std::nullopt};
    }
    return EntryPlace{0, text, std::move(expression)};
}

std::optional<HotkeyBinding> FieldReader::hotkey(const std::string& where, std::string_view field,
                                                 const DescriptionJson& value) {
    if (!value.is_string()) {
        error(where, field, std::string("expected a text like \"LCTRL+F1\", got ") + value.type_name());
        return std::nullopt;
    }
    auto parsed = parseHotkeyText(value.get_ref<const std::string&>());
    if (auto* problem = std::get_if<std::string>(&parsed)) {
        error(where, field, *problem);
        return std::nullopt;
    }
    return std::get<HotkeyBinding>(parsed);
}

std::optional<uint8_t> FieldReader::code(const std::string& where, std::string_view field,
                                         const DescriptionJson& value, std::span<const CodeName> names,
                                         std::string_view what) {
    if (!value.is_string()) {
        error(where, field, std::string("expected a string, got ") + value.type_name());
        return std::nullopt;
    }
    const auto& s = value.get_ref<const std::string&>();
    if (const auto c = codeNamed(names, s)) {
        return c;
    }
    error(where, field, "unknown " + std::string(what) + " \"" + s + "\" (one of " + nameList(names) + ")");
    return std::nullopt;
}

std::optional<std::string> FieldReader::oemProblem(std::string_view ansi) const {
    const std::string oem = codePage_.ansiToOem(ansi);
    for (size_t i = 0; i < ansi.size(); ++i) {
        if (oem[i] == '?' && ansi[i] != '?') {
            return "\"" + codePage_.ansiToUtf8(ansi.substr(i, 1)) +
                   "\" has no place in the OEM code page that goes with code page " + std::to_string(codePageNumber_);
        }
    }
    return std::nullopt;
}

std::string FieldReader::unrepresentable(std::string_view utf8) const {
    std::string out;
    std::set<std::string_view> seen;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = nextCharacter(utf8, i);
        i += c.size();
        if (codePage_.ansiToUtf8(codePage_.utf8ToAnsi(c)) != c && seen.insert(c).second) {
            out += out.empty() ? "\"" : " \"";
            out += c;
            out += "\"";
        }
    }
    return out;
}
