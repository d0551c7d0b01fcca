#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A memory scanner's cheat table (the XML .CT file), reduced to what the
// importer carries into a trainer description. Texts are as the table holds
// them (UTF-8), trimmed; nothing is interpreted yet.
//
//   <CheatTable>
//     <CheatEntries>
//       <CheatEntry>
//         <ID>3</ID> <Description>"Health"</Description>
//         <LastState Value="100"/> <ShowAsHex>0</ShowAsHex>
//         <VariableType>4 Bytes</VariableType>
//         <Address>"game.exe"+1A2B3C</Address>
//         <Offsets><Offset>8</Offset><Offset>10</Offset></Offsets>
//         <Hotkeys><Hotkey><Action>Set Value</Action><Keys><Key>17</Key><Key>112</Key></Keys>
//                  <Value>999</Value></Hotkey></Hotkeys>
//         <CheatEntries> ... </CheatEntries>   children
//       </CheatEntry>
//       <CheatEntry><Description>"God mode"</Description>
//         <VariableType>Auto Assembler Script</VariableType>
//         <AssemblerScript>[ENABLE] ... [DISABLE] ...</AssemblerScript></CheatEntry>
//       <CheatEntry><Description>"Difficulty"</Description> ...
//         <DropDownList DisplayValueAsItem="1">0:Easy
// 1:Hard
// </DropDownList></CheatEntry>          or <DropDownListLink>Other entry</DropDownListLink>
//     </CheatEntries>
//     <UserdefinedSymbols><SymbolEntry><Name>player</Name><Address>game.exe+10</Address></SymbolEntry>
//     </UserdefinedSymbols>
//     <LuaScript>getAutoAttachList().add("game.exe")</LuaScript>
//   </CheatTable>
struct TableHotkey {
    std::string action;            // "Toggle Activation", "Set Value", ...
    std::vector<std::string> keys; // Windows virtual-key codes, decimal, as written
    std::optional<std::string> value;
};

struct TableEntry {
    size_t depth = 0;                   // 0 for the table's own entries
    std::optional<size_t> parent;       // index of the entry it is nested in
    std::string id;                     // <ID>, may be empty
    std::string description;            // without its surrounding quotes
    bool groupHeader = false;
    std::optional<std::string> variableType;
    std::string customType;             // <CustomType> of a "Custom" entry
    std::optional<std::string> address;
    std::vector<std::string> offsets;   // as listed: the LAST is applied first, right after the base
    bool unicode = false;               // a String of UTF-16 characters
    bool showAsHex = false;             // numbers in its texts are hexadecimal
    std::optional<std::string> lastValue; // the value the table showed when it was saved
    std::vector<TableHotkey> hotkeys;
    std::optional<std::string> script;  // <AssemblerScript>: its text (XML text or CDATA), untrimmed
    std::string dropDownList;           // "value:text" lines, as written
    std::string dropDownLink;           // the description of the entry whose list it shows
};

struct CheatTable {
    std::vector<TableEntry> entries;           // every entry, nested ones after their parent, in table order
    std::map<std::string, std::string> symbols; // user-defined symbols: lower-case name -> address text
    std::string luaScript;                     // the table's own script, if any
};

// Far more than any real table holds; beyond these a table is damaged or hostile.
inline constexpr size_t kMaxTableBytes = 32u << 20;
inline constexpr size_t kMaxTableEntries = 65536;

// How the importer's lines name an entry: entry "Health" (ID 3).
[[nodiscard]] std::string entryLabel(const TableEntry& entry);

// Reads a table; a damaged one gives a one-line message saying what is wrong
// ("not valid XML: line 3: ...", "more than 65536 entries").
[[nodiscard]] std::variant<CheatTable, std::string> readCheatTable(std::string_view xml);
