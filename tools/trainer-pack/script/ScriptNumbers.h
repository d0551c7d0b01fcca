#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The numbers and names of a table's assembler script in the assembly text of
// an injection (AssemblyText.h). The script's language reads a number as
// hexadecimal unless `#` says decimal (`$` and `0x` say hexadecimal again);
// the assembly text reads decimal unless `0x` or a trailing `h` says
// hexadecimal. So every number is rewritten:
//   [rcx+08] -> [rcx+0x08]   #250 -> 250   $100 -> 0x100   -8 -> -0x8   (float)2.5 stays
// A word is a number only when it is nothing else: registers, size words and
// the script's own names (labels, allocations, symbols) come first, so a label
// named `beef` stays a label. Names take the spelling the script declared
// them with (a table's names compare without regard to case; the trainer's do not).

// The spelling of a name the script knows, by its lower-case form; none for a name it does not know.
using ScriptNames = std::function<std::optional<std::string>(std::string_view lowerName)>;

struct ConvertedOperands {
    std::string text;
    std::vector<std::string> unknown; // words that are no register, number or known name, as written
};

// One statement's operands (or a data statement's values) in the assembly text's numbers.
[[nodiscard]] ConvertedOperands convertOperands(std::string_view operands, const ScriptNames& names);

// A number as the script's commands take it (alloc's size, nop's count):
// hexadecimal unless `#` says decimal, or decimal unless `$` or `0x` says
// hexadecimal when `decimal` (readmem's size); none when it is no number.
[[nodiscard]] std::optional<uint64_t> scriptNumber(std::string_view text, bool decimal = false);

// Whether the script names a register that only 64-bit code has (rax, r8d,
// rip, ...): the one sign of the game's architecture that a table carries.
[[nodiscard]] bool namesWideRegisters(std::string_view script);
