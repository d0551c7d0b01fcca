#include "trainer-pack/import/Importer.h"

#include "trainer-pack/description/EntryNames.h"
#include "trainer-pack/table/TableText.h"
#include "trainer-pack/table/TableValue.h"
#include "input/HotkeyText.h"
#include "model/ExtensionValues.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

// The values of an entry beyond the archive's types: a pointer's, a bit
// field's, and the rows that add per Increase or Decrease Value hotkey.

namespace table_import {

namespace {

std::string trimmedText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// A pointer's value as the value box takes it: hexadecimal digits, without 0x; empty for none.
std::string pointerText(std::string_view text) {
    std::string digits = trimmedText(text);
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] | 0x20) == 'x') {
        digits.erase(0, 2);
    }
    const bool hex = !digits.empty() && digits.size() <= 16 &&
                     std::ranges::all_of(digits, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    return hex ? digits : std::string();
}

// Whether a description's integer value (decimal, or H and hexadecimal) is below 2^bits.
bool fitsBits(const std::string& value, unsigned bits) {
    const bool hex = value.starts_with('H');
    uint64_t number = 0;
    for (const char c : std::string_view(value).substr(hex ? 1 : 0)) {
        if (c == '-') {
            return false;
        }
        const auto digit = static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
        number = number * (hex ? 16 : 10) + digit;
    }
    return bits >= 64 || number >> bits == 0;
}

// What an Increase or Decrease hotkey adds, as a description's amount (decimal, not 0), or none.
std::optional<std::string> amountText(std::string_view text, bool integer, bool hex, bool decrease) {
    std::string value = trimmedText(text);
    bool negative = value.starts_with('-');
    if (negative || value.starts_with('+')) {
        value.erase(0, 1);
    }
    if (integer) {
        const int base = hex ? 16 : 10;
        uint64_t number = 0;
        for (const char c : value) {
            const bool digit = base == 10 ? std::isdigit(static_cast<unsigned char>(c)) != 0
                                          : std::isxdigit(static_cast<unsigned char>(c)) != 0;
            if (!digit || number > (UINT64_MAX >> 4)) {
                return std::nullopt;
            }
            number = number * static_cast<uint64_t>(base) +
                     static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        value = std::to_string(number);
        if (value.empty() || number == 0 || text.empty()) {
            return std::nullopt;
        }
    } else {
        std::ranges::replace(value, ',', '.'); // a table saved with a decimal comma
    }
    negative = negative != decrease;
    const std::string amount = (negative ? "-" : "") + value;
    if (!isAmountText(amount) || std::strtod(value.c_str(), nullptr) == 0) {
        return std::nullopt;
    }
    return amount;
}

} // namespace

std::optional<std::string> Importer::typedValue(const TypeMapping& type, std::string_view text, bool hex) const {
    if (type.pointer) { // shown in hexadecimal, as the value box takes it
        const std::string value = pointerText(text);
        return value.empty() ? std::nullopt : std::optional<std::string>(value);
    }
    auto value = descriptionValue(static_cast<uint8_t>(type.valueType), text, hex, *codePage_);
    if (value && type.bits && !fitsBits(*value, type.bits->length)) {
        return std::nullopt; // more than the field holds
    }
    return value;
}

Json Importer::addRows(size_t i, const Json& row, const TypeMapping& type, const std::vector<ChosenHotkey>& adds) {
    const TableEntry& entry = table_.entries[i];
    Json rows = Json::array();
    const bool integer = type.pointer || (type.valueType != ValueType::Float && type.valueType != ValueType::Double);
    for (const ChosenHotkey& add : adds) {
        const char* action = add.action == HotkeyAction::Increase ? "Increase Value" : "Decrease Value";
        const auto amount = amountText(add.value.value_or(""), integer, entry.showAsHex || type.pointer,
                                       add.action == HotkeyAction::Decrease);
        if (type.valueType == ValueType::Text || type.valueType == ValueType::ByteString || !amount) {
            note(i, std::string("its ") + action + " hotkey is left out: \"" + oneLine(add.value.value_or(""), 40) +
                        "\" is no amount a trainer adds to a " + std::string(row["valueType"]));
            continue;
        }
        Json r;
        r["name"] = entry.description + ": " + (amount->starts_with('-') ? "" : "+") + *amount;
        for (const char* field : {"address", "valueType", "bitStart", "bitLength"}) {
            if (row.contains(field)) {
                r[field] = row[field];
            }
        }
        r["kind"] = "Add";
        r["amount"] = *amount;
        r["hotkey"] = hotkeyText(add.binding);
        rows.push_back(std::move(r));
    }
    return rows;
}

} // namespace table_import
