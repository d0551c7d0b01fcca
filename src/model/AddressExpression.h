#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A byte pattern to look for in a module's image: `bytes[i]` must match where
// `fixed[i]` is set; the other places match any byte.
struct BytePattern {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> fixed; // 1: must match, 0: any byte

    friend bool operator==(const BytePattern&, const BytePattern&) = default;
};

// One term of a sum: a number, a module's base, the first match of a byte
// pattern in a module, the pointer read at the address that an inner sum
// gives (or, as an index, the value read there times a number), or the
// address of a symbol (a named data slot of a code cave).
struct AddressTerm {
    enum class Kind : uint8_t { Number, Module, Pattern, Pointer, Symbol };

    Kind kind = Kind::Number;
    bool negative = false; // subtracted from the sum instead of added
    // Pointer: the value read is an index, and the term is that value times
    // `number`; 0 is an index like any other, where a pointer of 0 is none.
    bool index = false;
    uint64_t number = 0;   // Number; an index's factor
    std::string module;    // Module and Pattern: the module's file name as written
    std::string symbol;    // Symbol: its name as written
    BytePattern pattern;   // Pattern
    std::vector<AddressTerm> inner; // Pointer: the sum inside the brackets

    friend bool operator==(const AddressTerm&, const AddressTerm&) = default;
};

// Where an entry's value lies, written as authors of memory tables write it:
//   game.exe+1A2B3C                  a module's base plus an offset
//   [[game.exe+0x1A2B3C]+10]+8       a pointer chain: read a pointer at each [ ]
//   7FF6A0001000                     an absolute 64-bit address
//   aob(game.exe, 89 83 ?? ?? 8B)+2  the first match of a byte pattern in the module
//   "Tales of Zestiria.exe"+10       any module name, in double quotes
//   [heroptr]+28                     a symbol the caller knows (a code cave's slot)
//   game.exe+3000+1C*[game.exe+2FF8] an index: the value read in [ ] times a
//                                    number (also [ ]*1C), for an element of an array
//   aob(*, 89 83 ?? ?? 8B)           the first match anywhere in the process (code
//                                    that a .NET or Mono game compiles at run time
//                                    lies outside every module)
// Every number is hexadecimal, with or without 0x. Unquoted, a module name
// ends in an extension: a dot and 1 to 8 ASCII letters and digits, at least
// one a letter (.exe, .dll, .x64), with a non-empty name before it; it holds
// ASCII letters, digits, '_', '.', '-' and '!' (Game-Win64-Shipping.exe,
// Pirates!.exe). Where '-' could end it, the longest name that ends in an
// extension wins (game.exe-10 is game.exe minus 10). A quoted name holds any
// characters but '"' and control characters, with no escapes: no file name
// holds a '"'. Module names compare without regard to case (see
// process/ModuleNameFold.h). A module's base is an address: it cannot be
// subtracted. A symbol keeps its sign: what it stands for is its caller's
// (a table's own symbols may stand for numbers).
struct AddressExpression {
    std::vector<AddressTerm> terms; // a sum, in written order

    friend bool operator==(const AddressExpression&, const AddressExpression&) = default;
};

struct AddressSyntaxError {
    size_t column = 0; // 1-based column of the fault in the text
    std::string message;
};

inline constexpr size_t kMaxAddressTextBytes = 4096;
inline constexpr size_t kMaxPointerDepth = 16; // nested [ ] levels
inline constexpr size_t kMaxPatternBytes = 256;
// The module name of aob( ) that stands for the whole process: no file name holds a '*'.
inline constexpr std::string_view kWholeProcess = "*";

// Tells whether an identifier (a letter or '_', then letters, digits and '_',
// not a hexadecimal number) names a symbol the expression may use. Symbols
// compare exactly: a symbol is declared in the same package as the
// expressions that use it, so it has one spelling, and its name alone is its
// slot everywhere it goes.
using KnownSymbol = std::function<bool(std::string_view name)>;

// Reads an address expression; the error names the column of the first fault.
// Without `knownSymbol` no identifier is a symbol, and each is an "unknown name".
[[nodiscard]] std::variant<AddressExpression, AddressSyntaxError>
parseAddressExpression(std::string_view text, const KnownSymbol& knownSymbol = {});

// The expression in the notation above, numbers in upper-case hexadecimal
// without 0x; parsing it (with the same symbols) gives the same expression
// back, unless the quotes it adds take it past kMaxAddressTextBytes. A module
// name is quoted unless it is an unquoted name of letters, digits, '_' and
// '.' alone (not starting 0x), which older runtimes read too.
[[nodiscard]] std::string formatAddressExpression(const AddressExpression& expression);

// "48 8B ?? 05"
[[nodiscard]] std::string formatBytePattern(const BytePattern& pattern);

// A single absolute number that fits 32 bits: the place an archive record can hold by itself.
[[nodiscard]] bool isPlainAddress(const AddressExpression& expression, uint32_t& address);
