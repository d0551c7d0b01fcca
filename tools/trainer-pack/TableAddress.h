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
// names ("game.exe"+1A2B3C, quoted or not), [ ] pointers, and symbols. Module
// names are kept (a name ending in .exe, .dll, ...); a symbol the table defines
// among its user-defined symbols is replaced by its address; any other symbol
// (one a script registers at run time, or one of the scanner's own such as
// THREADSTACK0) cannot be carried.
//
// An entry with offsets is a pointer chain from its address, the base: read
// the pointer at the base, add the offset applied first, read the pointer
// there, and so on; the last offset is added, not read through. Tables list
// the offsets innermost LAST: <Offset>8</Offset><Offset>10</Offset> on base
// game.exe+100 is [[game.exe+100]+10]+8.
//
// An address that starts with + or - is relative to the address of the entry
// the entry is nested in (`parent`), which must have one.
struct TableAddressInput {
    std::string_view address;
    std::span<const std::string> offsets; // as the table lists them
    const std::vector<AddressTerm>* parent = nullptr;
    const std::map<std::string, std::string>* symbols = nullptr; // lower-case names
};

// The expression, or why the address cannot be carried (a phrase that follows
// "left out: ").
[[nodiscard]] std::variant<AddressExpression, std::string> tableAddress(const TableAddressInput& input);

// Module names that an expression names, for guessing the target program.
[[nodiscard]] std::vector<std::string> modulesOf(const AddressExpression& expression);
