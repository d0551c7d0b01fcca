#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The shapes of a script's lines, before any meaning.

// A command, `name(argument, argument)` filling the line: its lower-case name
// and its arguments, trimmed, split at the commas outside quotes and brackets.
struct ScriptCommand {
    std::string name;
    std::vector<std::string> args;
};
[[nodiscard]] std::optional<ScriptCommand> scriptCommand(std::string_view line);

// A line that places something, `place:` (a label, an allocation, an
// address), with the statement after it on the same line, if any. A colon
// after a space, inside quotes or brackets (mov eax, fs:[30]) places nothing.
struct ScriptPlace {
    std::string place;
    std::string rest;
};
[[nodiscard]] std::optional<ScriptPlace> scriptPlace(std::string_view line);

// The first word of a statement (its mnemonic) in lower case, and what follows it, trimmed.
struct ScriptWords {
    std::string first;
    std::string rest;
};
[[nodiscard]] ScriptWords firstWord(std::string_view statement);

// The values of a data statement (db 90 90, 'text', 0 / dd (float)2, 3):
// tables separate them by spaces or commas.
[[nodiscard]] std::vector<std::string> dataValues(std::string_view values);

// A pattern of bytes as scripts write them ("B8 48 ?? 52", "B848??52", "*",
// "x") in the trainer's notation ("B8 48 ?? 52"), or none when it has a
// half-byte wildcard or something else that is no byte.
[[nodiscard]] std::optional<std::string> patternText(std::string_view bytes);

// A letter or '_', then letters, digits and '_'.
[[nodiscard]] bool isScriptName(std::string_view word);

// The names a script registers (registersymbol, globalalloc), lower-case to
// spelling, read without translating it: what a script that is left out
// would have given the table's entries.
[[nodiscard]] std::map<std::string, std::string> registeredNames(std::string_view script);
