#pragma once

#include "trainer-pack/table/CheatTable.h"
#include "model/EntryTypes.h"

#include <optional>
#include <string>
#include <string_view>

// How the import maps a table's entries: the description's type of each, and
// the words of the summary for what it leaves out.

namespace table_import {

struct TypeMapping {
    ValueType valueType;
    std::optional<TextEncoding> encoding;
};

// The description's type of the entry, or none for a type a trainer lacks.
[[nodiscard]] std::optional<TypeMapping> mappedType(const TableEntry& entry);
[[nodiscard]] bool isScriptEntry(const TableEntry& entry);
// Why an entry of a type that a trainer lacks is left out.
[[nodiscard]] std::string unmappedType(const TableEntry& entry);
[[nodiscard]] std::string typeName(ValueType type);

// The reasons of the summary, in its words.
[[nodiscard]] std::string addressReason(std::string_view why);
[[nodiscard]] std::string scriptReason(std::string_view why);

} // namespace table_import
