#pragma once

#include "trainer-pack/table/CheatTable.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

// A cheat table turned into a trainer description that build accepts:
//   description -> name; variable type -> valueType (String -> Text, Utf16 when
//   Unicode; Array of byte -> ByteString); address and offsets -> an address
//   expression (TableAddress.h); the first hotkey whose action a trainer has
//   -> kind and hotkey: Toggle Activation -> Toggle (Freeze when the table
//   gives no value: it freezes what the game holds), Set Value -> SetValue
//   with the hotkey's value; an entry without one -> SetValue (the player
//   types the value); a dropdown list -> a SetValue row per option after the
//   entry's; a group header -> an Inert row, its children after it, nested
//   groups flattened in table order, left out when nothing under it is carried.
// Assembler scripts become injections or Swap entries (TableScripts.h); the
// symbols they register are what entries addressed through them use.
// A value is the hotkey's for Set Value, otherwise the value the table showed
// when it was saved (the value a Toggle keeps in force; the value box's
// starting text for SetValue), when it fits the type.
// The info texts are empty for the author to fill, but for the title (`title`)
// and the target program: the program the table's script attaches to, or else
// the .exe its addresses and scans name most, which an info line says was guessed.
struct TableImport {
    nlohmann::ordered_json description;
    size_t entries = 0;               // rows written
    std::vector<std::string> notes;   // what was left out or needs the author, one line each, naming the entry
    std::vector<std::string> infos;   // what was guessed, one line each: for the author to check
    std::vector<std::string> summary; // what was left out, by reason
};

[[nodiscard]] TableImport importCheatTable(const CheatTable& table, std::string_view title);

// The description file: a comment that says where it came from, then the JSON.
[[nodiscard]] std::string descriptionFileText(const TableImport& imported, std::string_view tableName);
