#pragma once

#include <cstddef>
#include <cstdint>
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
// pattern in a module, or the pointer read at the address that an inner sum gives.
struct AddressTerm {
    enum class Kind : uint8_t { Number, Module, Pattern, Pointer };

    Kind kind = Kind::Number;
    bool negative = false; // subtracted from the sum instead of added
    uint64_t number = 0;   // Number
    std::string module;    // Module and Pattern: the module's file name as written
    BytePattern pattern;   // Pattern
    std::vector<AddressTerm> inner; // Pointer: the sum inside the brackets

    friend bool operator==(const AddressTerm&, const AddressTerm&) = default;
};

// Where an entry's value lies, written as authors of memory tables write it:
//   game.exe+1A2B3C                  a module's base plus an offset
//   [[game.exe+0x1A2B3C]+10]+8       a pointer chain: read a pointer at each [ ]
//   7FF6A0001000                     an absolute 64-bit address
//   aob(game.exe, 89 83 ?? ?? 8B)+2  the first match of a byte pattern in the module
// Every number is hexadecimal, with or without 0x; module names compare without
// regard to case; a name that could be read as a number, or holds other
// characters than letters, digits, '.' and '_', is written in double quotes.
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

// Reads an address expression; the error names the column of the first fault.
[[nodiscard]] std::variant<AddressExpression, AddressSyntaxError> parseAddressExpression(std::string_view text);

// The expression in the notation above, numbers in upper-case hexadecimal
// without 0x; parsing it gives the same expression back.
[[nodiscard]] std::string formatAddressExpression(const AddressExpression& expression);

// "48 8B ?? 05"
[[nodiscard]] std::string formatBytePattern(const BytePattern& pattern);

// A single absolute number that fits 32 bits: the place an archive record can hold by itself.
[[nodiscard]] bool isPlainAddress(const AddressExpression& expression, uint32_t& address);
