#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One line of an injection's assembly text, as authors write it in Intel
// syntax, read into its parts without knowing the instruction set: what is a
// register, an instruction or a label's name is the assembler's to decide.
//
//   [name: ...] [slot name: ...] [statement] [; comment]
//
// Statements: an instruction with its prefixes (lock, rep, repe, repz, repne,
// repnz) and operands; `db`, `dw`, `dd`, `dq` with values; `nop N`;
// `align N[, fill]`. Numbers are decimal (`999`, `-5`), or hexadecimal with
// `0x` or a trailing `h` (`0x3E7`, `3E7h`, `0FFh`: a leading digit). Typed
// constants: `(float)2.5`, `(double)-1e3`. Texts in db: 'text' or "text".
// Comments start with `;` or `//`.

struct AsmTerm {
    enum class Kind : uint8_t {
        Number, // `number`; negative when written with a minus
        Float,  // (float)
        Double, // (double)
        Name,   // an identifier: a register, a label, a symbol; `scale` for reg*scale
        Text,   // 'text' in db
    };
    Kind kind = Kind::Number;
    bool negative = false; // subtracted, or written with a minus
    uint64_t number = 0;   // Number; the scale of a Name, 0 when none
    double real = 0;       // Float, Double
    std::string text;      // Name (as written), Text
    size_t column = 0;     // 1-based
};

struct AsmOperand {
    bool memory = false;      // [ ... ]
    uint8_t sizeBytes = 0;    // byte, word, dword, qword, tword, xmmword ptr; 0: none said
    std::string segment;      // memory: fs, gs, ... (lower case); empty: none
    std::vector<AsmTerm> terms; // a sum; inside the brackets for memory
    size_t column = 0;
};

struct AsmStatement {
    enum class Kind : uint8_t { None, Instruction, Data, Nops, Align };
    enum class JumpForm : uint8_t { Any, Short, Near };
    Kind kind = Kind::None;
    std::string mnemonic;              // lower case; "db" ... for data
    std::vector<std::string> prefixes; // lower case
    JumpForm jump = JumpForm::Any;
    std::vector<AsmOperand> operands;  // for data, each value
    size_t column = 0;
};

struct AsmLabel {
    std::string name;
    bool slot = false; // `slot name:`, a named data slot others can use as a symbol
    size_t column = 0;
};

struct AsmLine {
    std::vector<AsmLabel> labels;
    AsmStatement statement;
};

struct AsmSyntaxError {
    size_t column = 0; // 1-based
    std::string message;
};

inline constexpr size_t kMaxAssemblyLineBytes = 4096;

[[nodiscard]] std::variant<AsmLine, AsmSyntaxError> parseAssemblyLine(std::string_view line);

// The number of bytes `dword` and the other size words name (`ptr` may
// follow them); 0 for any other word. Lower case.
[[nodiscard]] uint8_t operandSizeNamed(std::string_view word);
