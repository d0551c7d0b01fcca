#pragma once

// The game's instructions in a cave: what reassemble( ) copies, and the
// original instructions a script writes out as text, when they are relative
// to where they lie (je, call, a rip-relative operand): their target is then
// named from the cave, as a site's return point and the distance to it, and
// the copy is checked to be the same instruction.

#include "trainer-pack/script/ScriptStatements.h"

#include <optional>
#include <string>

// The instruction at `at`, whose bytes the script tells, as the cave's
// assembly text: its bytes, or its relative form. Throws StatementFailure.
[[nodiscard]] std::string reassembled(const AddressExpression& at, const std::string& placeText, size_t line,
                                      const StatementContext& context);

// A statement's operands (as the script writes them) with each place of the
// game they name written as the cave names it, when every one lies in the
// module or match of a site: [game.exe+2010] -> [return+0x8].
[[nodiscard]] std::optional<std::string> namedGamePlaces(const std::string& operands, const StatementContext& context);

// The copy, in the cave's assembly text, of the one instruction of the bytes
// the patches replace that is relative to where it lies and that a statement
// of `mnemonic` and `operands` writes out (its places named as the scanner
// showed them, which the cave cannot name otherwise); none when none or
// several fit. The match is by mnemonic (je and jz alike), and for a memory
// operand by the other operands too. Throws StatementFailure.
[[nodiscard]] std::optional<std::string> copiedOriginal(const std::string& mnemonic, const std::string& operands,
                                                        size_t line, const StatementContext& context);
