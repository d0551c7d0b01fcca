#pragma once

#include "trainer-pack/assembly/AssemblyText.h"

#include <asmjit/x86.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Operands of the assembly text turned into asmjit's, on top of its register
// names and instruction database: registers by the names asmjit gives them,
// memory operands with base, index, scale, displacement, size and segment,
// immediates, and the labels and symbols the code names.

// The one label or symbol an operand names, with what is added to it.
struct OperandName {
    std::string name;
    int64_t addend = 0;
    size_t column = 0;
};

struct BuiltOperand {
    asmjit::Operand operand;
    std::optional<OperandName> name;
    bool address = false; // the name's address as an immediate: asmjit has no such operand, the caller fills it in
};

// The asmjit label for a name the code uses, or none when the name is unknown.
using LabelOf = std::function<std::optional<asmjit::Label>(std::string_view name)>;

// `branch`: the operand of a jump or call, where a name is a label to go to.
[[nodiscard]] std::variant<BuiltOperand, AsmSyntaxError> buildOperand(const AsmOperand& operand, asmjit::Arch arch,
                                                                      bool branch, const LabelOf& labelOf);

// A register by its name in any case ("eax", "XMM0", "st1"), when `arch` has it.
[[nodiscard]] std::optional<asmjit::x86::Reg> registerNamed(std::string_view name, asmjit::Arch arch);

// Whether the instruction takes a relative target (jmp, call, jcc, loop, ...).
[[nodiscard]] bool takesRelativeTarget(asmjit::InstId id);
