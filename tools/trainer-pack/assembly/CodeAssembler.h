#pragma once

#include "trainer-pack/assembly/AssemblyText.h"
#include "model/Injection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What a name that a piece of code uses stands for, outside the code itself.
struct ExternalName {
    RelocationTarget target = RelocationTarget::Label; // Label: a label of the cave, used from a site's code
    std::string name;                                  // Label, Symbol
    uint32_t site = 0;                                 // Return
};

// A name the code may use: its own label, or something outside it; none for an unknown name.
struct NameMeaning {
    bool local = false;
    ExternalName external;
};
using NameLookup = std::function<std::optional<NameMeaning>(std::string_view name)>;

// Assembles one piece of code (a cave, or a site's patch) with asmjit, statement
// by statement, and gives its bytes and the relocations of every field that
// depends on where things lie in the game. Its own labels are resolved in
// place; a field that names anything outside, or a label's absolute address,
// becomes a relocation.
class CodeAssembler {
public:
    CodeAssembler(uint8_t bits, NameLookup lookup);
    ~CodeAssembler();
    CodeAssembler(const CodeAssembler&) = delete;
    CodeAssembler& operator=(const CodeAssembler&) = delete;

    // Places the code's own label `name` here; the error when a short jump
    // before it cannot reach it.
    [[nodiscard]] std::optional<std::string> label(const std::string& name);
    // Emits one statement; the error names the column.
    [[nodiscard]] std::optional<AsmSyntaxError> emit(const AsmStatement& statement);
    [[nodiscard]] uint32_t offset() const;

    struct Output {
        std::vector<uint8_t> bytes; // fields that are relocations hold zeros
        std::vector<Relocation> relocations;
        std::vector<CaveLabel> labels; // every label of the code, in the order placed
        uint32_t alignment = 1;        // the largest `align`
    };
    // The code, or what went wrong inside the assembler.
    [[nodiscard]] std::variant<Output, std::string> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};
