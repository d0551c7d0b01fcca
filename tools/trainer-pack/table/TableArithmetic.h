#pragma once

#include <string>
#include <string_view>
#include <variant>

// A cheat table's address text made one that the trainer's notation reads:
//   constant arithmetic folded, in hexadecimal as the table writes it:
//     game.exe+24*2 -> game.exe+48, +0*8 -> +0, (10+20)*2 -> 60, game.exe+(10+4) -> game.exe+14
//   parentheses around a sum dropped, a minus carried into it: 100-(game.exe+8)... refused, a module
//     cannot be subtracted; [x]-(4-1) -> [x]-3
//   module names written without quotes that hold spaces quoted:
//     Tales of Zestiria.exe+10 -> "Tales of Zestiria.exe"+10
//   $process, the process's own module, as the quoted name "$process" (kProcessModule), which the
//     caller replaces with the target program once it knows it.
// aob( ) terms are copied as they are. A product with anything but numbers in
// it (game.exe*2, [x]*4) has no meaning as a place, and is refused; so is a
// division. The text that comes out still needs parseAddressExpression.
inline constexpr std::string_view kProcessModule = "$process";

struct ArithmeticError {
    std::string message;
};

[[nodiscard]] std::variant<std::string, ArithmeticError> foldTableArithmetic(std::string_view text);
