#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A cheat table's assembler script, split into its statements: comments gone
// (// to the end of the line, { } and /* */ blocks, which may span lines),
// lines trimmed, empty ones dropped, each with its line number.
//
//   [ENABLE]            the lines up to [DISABLE]: what switching the cheat on does
//   [DISABLE]           the lines after it: what switching it off does
//
// Lines before [ENABLE] belong to both; a script without the two markers is
// all [ENABLE]. The directives {$asm} and {$strict} change nothing here; any
// other ({$lua}, {$c}) is code of another language, which a trainer does not
// carry: the script is then refused with the directive and its line.
struct ScriptLine {
    std::string text;
    size_t line = 0; // 1-based
};

struct ScriptSections {
    std::vector<ScriptLine> enable;
    std::vector<ScriptLine> disable;
};

// Far more than any script a table holds.
inline constexpr size_t kMaxScriptBytes = 1u << 20;

// The sections, or why the script is not carried (a phrase that follows "left out: ").
[[nodiscard]] std::variant<ScriptSections, std::string> splitScript(std::string_view script);
