#include "trainer-pack/import/ImportMapping.h"

#include "trainer-pack/description/EntryNames.h"
#include "trainer-pack/table/TableText.h"

#include <algorithm>

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A decimal number below 100, as a table writes a bit's place and count.
std::optional<unsigned> smallNumber(std::string_view text) {
    if (text.empty() || text.size() > 2 || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

} // namespace

namespace table_import {

std::optional<TypeMapping> mappedType(const TableEntry& entry) {
    const std::string type = lowered(entry.variableType.value_or(""));
    if (type == "byte") {
        return TypeMapping{ValueType::Byte, std::nullopt, std::nullopt, false};
    }
    if (type == "2 bytes") {
        return TypeMapping{ValueType::Word, std::nullopt, std::nullopt, false};
    }
    if (type == "4 bytes") {
        return TypeMapping{ValueType::Dword, std::nullopt, std::nullopt, false};
    }
    if (type == "8 bytes") {
        return TypeMapping{ValueType::Qword, std::nullopt, std::nullopt, false};
    }
    if (type == "float") {
        return TypeMapping{ValueType::Float, std::nullopt, std::nullopt, false};
    }
    if (type == "double") {
        return TypeMapping{ValueType::Double, std::nullopt, std::nullopt, false};
    }
    if (type == "string") {
        return TypeMapping{ValueType::Text, entry.unicode ? TextEncoding::Utf16 : TextEncoding::Ansi, std::nullopt, false};
    }
    if (type == "unicode string") {
        return TypeMapping{ValueType::Text, TextEncoding::Utf16, std::nullopt, false};
    }
    if (type == "array of byte") {
        return TypeMapping{ValueType::ByteString, std::nullopt, std::nullopt, false};
    }
    if (type == "pointer") {
        return TypeMapping{ValueType::Qword, std::nullopt, std::nullopt, true};
    }
    if (type == "binary") {
        const auto start = smallNumber(entry.bitStart.value_or(""));
        const auto length = smallNumber(entry.bitLength.value_or(""));
        if (!start || !length || *length == 0 || *start + *length > 64) {
            return std::nullopt;
        }
        // The smallest of the game's integers that holds the field, from the entry's address.
        const unsigned end = *start + *length;
        const ValueType holder = end <= 8 ? ValueType::Byte : end <= 16 ? ValueType::Word : end <= 32 ? ValueType::Dword
                                                                                                       : ValueType::Qword;
        return TypeMapping{holder, std::nullopt, BitRange{*start, *length}, false};
    }
    return std::nullopt;
}

bool isScriptEntry(const TableEntry& entry) { return lowered(entry.variableType.value_or("")) == "auto assembler script"; }

std::string unmappedType(const TableEntry& entry) {
    if (!entry.variableType || entry.variableType->empty()) {
        return "it has no variable type";
    }
    const std::string type = lowered(*entry.variableType);
    if (type == "custom") {
        return "its custom type \"" + oneLine(entry.customType) + "\" is defined by a script";
    }
    if (type == "binary") {
        return "it is a bit field (Binary) whose <BitStart> \"" + oneLine(entry.bitStart.value_or(""), 8) +
               "\" and <BitLength> \"" + oneLine(entry.bitLength.value_or(""), 8) + "\" are no bits of 64";
    }
    return "its variable type \"" + oneLine(*entry.variableType) + "\" is not one a trainer has";
}

std::string typeName(ValueType type) { return nameOfCode(valueTypeNames(), static_cast<uint32_t>(type)); }

std::string addressReason(std::string_view why) {
    if (contains(why, "a past session")) {
        return "a symbol the table saved as an address of a past session";
    }
    if (contains(why, "is relative to entry")) {
        return "relative to an entry whose address is not carried";
    }
    if (contains(why, "registers, and that entry is left out")) {
        return "a symbol of a script that is left out";
    }
    if (contains(why, "which the table does not define")) {
        return "a symbol the table does not define (the scanner's own, or a script's)";
    }
    if (contains(why, "placeholder")) {
        return "address 0, a placeholder";
    }
    if (contains(why, "$process")) {
        return "$process, when the table names no target program";
    }
    if (contains(why, "no address") || contains(why, "without a base")) {
        return "no address";
    }
    return "an address a trainer does not read";
}

std::string scriptReason(std::string_view why) {
    if (contains(why, "Lua") || contains(why, "another language") || contains(why, "luacall")) {
        return "a script with Lua or code of another language";
    }
    if (contains(why, "only registers places")) {
        return "a script that only registers places of the game, which its entries carry";
    }
    if (contains(why, "only allocates memory, and no script carried")) {
        return "a script that only allocates memory, which no code carried uses";
    }
    if (contains(why, "allocates memory but patches no place")) {
        return "a script that only allocates memory (for other scripts or entries)";
    }
    if (contains(why, "writes nothing into the game")) {
        return "a script that writes nothing into the game";
    }
    if (contains(why, "is not one a trainer finds") || contains(why, "before any place")) {
        return "a script whose place a trainer does not find";
    }
    if (contains(why, "registers too")) {
        return "a script that registers a name another script registers";
    }
    if (contains(why, "apart from the script's patches")) {
        return "a script whose code names a place of the game, or a script that is left out";
    }
    if (contains(why, "which a trainer does not carry")) {
        return "a script with a command a trainer does not carry";
    }
    if (contains(why, "are not known")) {
        return "a script whose original bytes are not known";
    }
    if (contains(why, "does not assemble") || contains(why, "is not one a trainer writes")) {
        return "a script that does not assemble";
    }
    if (contains(why, "its code names") || contains(why, "its code ")) {
        return "a script whose code names a place of the game, or a script that is left out";
    }
    if (contains(why, "$process")) {
        return "$process, when the table names no target program";
    }
    if (contains(why, "which it never places")) {
        return "a script that registers a name it never places";
    }
    return "a script of another form";
}

} // namespace table_import
