#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

// The first instruction of `bytes` (a game's code, `bits`-bit), when it does
// the same wherever it lies, so that its bytes can be copied into a cave as
// they are (what a script's reassemble( ) does): its length, or why it cannot
// be copied (it is cut off or no instruction, or it is relative to where it
// lies: a relative jump or call, or a rip-relative memory operand).
[[nodiscard]] std::variant<size_t, std::string> movableInstructionLength(std::span<const uint8_t> bytes, uint8_t bits);
