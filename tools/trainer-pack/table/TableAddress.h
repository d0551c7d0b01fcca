#pragma once

#include "model/AddressExpression.h"

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Where a cheat table's entry lies, in a trainer's address notation.
//
// A table writes an address as a sum like ours: hexadecimal numbers, module
// names ("game.exe"+1A2B3C, quoted or not, with spaces or not), [ ] pointers,
// and symbols, with constant arithmetic (+24*2, parentheses) that is folded
// (TableArithmetic.h). Module names are kept (a name ending in .exe, .dll,
// ...), and $process, the game's own module, becomes the module kProcessModule
// for the caller to replace. A symbol the table defines among its user-defined
// symbols is replaced by its address (a symbol defined as its own name, as
// "game.dll" = game.dll, is that module); a symbol of the trainer (a slot of
// an injection a script became) stays a symbol; one the caller knows cannot be
// carried says why (`missing`); any other (one of the scanner's own, such as
// THREADSTACK0) cannot be carried.
//
// An entry with offsets is a pointer chain from its address, the base: read
// the pointer at the base, add the offset applied first, read the pointer
// there, and so on; the last offset is added, not read through. Tables list
// the offsets innermost LAST: <Offset>8</Offset><Offset>10</Offset> on base
// game.exe+100 is [[game.exe+100]+10]+8.
//
// An address that starts with + or - is relative to the address of the entry
// the entry is nested in (`parent`), which must have one; when it has none,
// `parentMissing` says which entry that is and why ("entry \"Player\" (ID 3),
// which is left out: ...").
struct TableAddressInput {
    std::string_view address;
    std::span<const std::string> offsets; // as the table lists them
    const std::vector<AddressTerm>* parent = nullptr;
    const std::map<std::string, std::string>* symbols = nullptr; // lower-case names -> address texts
    const std::map<std::string, std::string>* slots = nullptr;   // lower-case names -> the trainer's spelling
    const std::map<std::string, std::string>* missing = nullptr; // lower-case names -> why there is none to carry
    std::string_view parentMissing = {};
};

// The expression, or why the address cannot be carried (a phrase that follows
// "left out: ").
[[nodiscard]] std::variant<AddressExpression, std::string> tableAddress(const TableAddressInput& input);

// Module names that an expression names, for guessing the target program.
[[nodiscard]] std::vector<std::string> modulesOf(const AddressExpression& expression);
