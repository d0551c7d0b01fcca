#pragma once

#include "trainer-pack/table/CheatTable.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which program a table is for.

// The program a script of the table (its own, or an entry's Lua) attaches to,
// when it says so plainly: getAutoAttachList().add("game.exe") or
// openProcess("game.exe") (OpenProcess too), whichever comes first.
[[nodiscard]] std::optional<std::string> attachedProgram(std::string_view luaScript);

// The .exe names that the table's texts mention, once each time: its scripts,
// their comments too ({ Game : game.exe }), and its entries' descriptions.
[[nodiscard]] std::vector<std::string> mentionedPrograms(const CheatTable& table);

// The .exe that `modules` (every module the table's addresses and scans name,
// once each time) name most often, and how often; none when no .exe is named,
// or two are named equally often.
struct NamedProgram {
    std::string name;
    size_t times = 0;
};
[[nodiscard]] std::optional<NamedProgram> mostNamedProgram(const std::vector<std::string>& modules);
