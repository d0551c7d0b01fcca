#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// The first instruction of `bytes` (a game's code, `bits`-bit), when it does
// the same wherever it lies, so that its bytes can be copied into a cave as
// they are (what a script's reassemble( ) does): its length, or why it cannot
// be copied (it is cut off or no instruction, or it is relative to where it
// lies: a relative jump or call, or a rip-relative memory operand).
[[nodiscard]] std::variant<size_t, std::string> movableInstructionLength(std::span<const uint8_t> bytes, uint8_t bits);

// The first instruction of `bytes` as it reads at another place: for one
// relative to where it lies (a jump or call, a rip-relative memory operand),
// its text with kCopiedTarget where its target goes (je @target, mov eax,
// dword ptr [@target]), and that target counted from the instruction's first
// byte; for any other, its length alone. Or why it cannot be copied (cut
// off, no instruction, a jump that reaches only a short way: jecxz, loop).
struct CopiedInstruction {
    size_t length = 0;
    bool relative = false;
    bool branch = false;
    std::string text;
    int64_t target = 0;
    size_t fieldOffset = 0; // where the displacement lies in its bytes
};
inline constexpr std::string_view kCopiedTarget = "@target";
[[nodiscard]] std::variant<CopiedInstruction, std::string> copiedInstruction(std::span<const uint8_t> bytes, uint8_t bits);
