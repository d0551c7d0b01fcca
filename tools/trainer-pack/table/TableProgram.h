#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which program a table is for.

// The program the table's own script attaches to, when it says so plainly:
// getAutoAttachList().add("game.exe") or openProcess("game.exe"), whichever comes first.
[[nodiscard]] std::optional<std::string> attachedProgram(std::string_view luaScript);

// The .exe that `modules` (every module the table's addresses and scans name,
// once each time) name most often, and how often; none when no .exe is named,
// or two are named equally often.
struct NamedProgram {
    std::string name;
    size_t times = 0;
};
[[nodiscard]] std::optional<NamedProgram> mostNamedProgram(const std::vector<std::string>& modules);
