#pragma once

#include "CheatTable.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

// A cheat table turned into a trainer description that build accepts:
//   description -> name; variable type -> valueType (String -> Text, Utf16 when
//   Unicode; Array of byte -> ByteString); address and offsets -> an address
//   expression (TableAddress.h); the first hotkey whose action a trainer has
//   -> kind and hotkey: Toggle Activation -> Toggle, Set Value -> SetValue with
//   the hotkey's value; an entry without one -> SetValue (the player types the
//   value); a group header -> an Inert row, its children after it, nested
//   groups flattened in table order.
// A value is the hotkey's for Set Value, otherwise the value the table showed
// when it was saved (the value a Toggle keeps in force; the value box's
// starting text for SetValue), when it fits the type.
// The info texts are empty for the author to fill, but for the title (`title`)
// and the target program: the program the table's script attaches to, or the
// one program its addresses name.
struct TableImport {
    nlohmann::ordered_json description;
    size_t entries = 0;            // rows written
    std::vector<std::string> notes; // what was left out or needs the author, one line each, naming the entry
};

[[nodiscard]] TableImport importCheatTable(const CheatTable& table, std::string_view title);

// The description file: a comment that says where it came from, then the JSON.
[[nodiscard]] std::string descriptionFileText(const TableImport& imported, std::string_view tableName);
