#pragma once

// The assembler's state behind CodeAssembler, shared by CodeAssembler.cpp
// (labels, instructions and the output) and CodeAssemblerData.cpp (data,
// alignment and nop fill).

#include "trainer-pack/assembly/AssemblyText.h"
#include "trainer-pack/assembly/CodeAssembler.h"

#include <asmjit/x86.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct CodeAssembler::State {
    // A field of a name, seen when its instruction was emitted.
    struct Reference {
        uint32_t start = 0, end = 0; // the instruction's or the data's bytes
        NameMeaning meaning;
        std::string name;
        int64_t addend = 0;
        size_t relocationsBefore = 0, relocationsAfter = 0; // asmjit's relocation entries of this statement
    };

    static AsmSyntaxError at(size_t column, std::string message) { return AsmSyntaxError{column, std::move(message)}; }

    State(uint8_t codeBits, NameLookup names) : bits(codeBits), lookup(std::move(names)) {
        code.init(asmjit::Environment(bits == 64 ? asmjit::Arch::kX64 : asmjit::Arch::kX86));
        code.attach(&a);
        a.addDiagnosticOptions(asmjit::DiagnosticOptions::kValidateAssembler);
    }

    asmjit::Arch arch() const { return bits == 64 ? asmjit::Arch::kX64 : asmjit::Arch::kX86; }
    uint32_t offset() const { return static_cast<uint32_t>(a.offset()); }

    std::optional<asmjit::Label> labelOf(std::string_view name, NameMeaning& meaning) {
        const auto found = lookup(name);
        if (!found) {
            return std::nullopt;
        }
        meaning = *found;
        auto& table = found->local ? locals : externals;
        const std::string key = found->local ? std::string(name) : externalKey(found->external);
        const auto it = table.find(key);
        if (it != table.end()) {
            return it->second;
        }
        const asmjit::Label label = a.newLabel();
        table.emplace(key, label);
        if (!found->local) {
            externalMeaning.emplace(label.id(), found->external);
        }
        return label;
    }

    static std::string externalKey(const ExternalName& e) {
        return std::to_string(static_cast<int>(e.target)) + ":" + e.name + ":" + std::to_string(e.site);
    }

    uint8_t bits;
    NameLookup lookup;
    asmjit::CodeHolder code;
    asmjit::x86::Assembler a;
    std::map<std::string, asmjit::Label> locals;    // by name
    std::map<std::string, asmjit::Label> externals; // by externalKey
    std::map<uint32_t, ExternalName> externalMeaning; // by asmjit label id
    std::vector<Reference> references;
    std::vector<Relocation> immediates; // names' addresses as immediates, filled in by hand
    std::vector<CaveLabel> placed;
    uint32_t alignment = 1;

    std::optional<AsmSyntaxError> instruction(const AsmStatement& s);
    std::optional<AsmSyntaxError> data(const AsmStatement& s);
    std::optional<AsmSyntaxError> filler(const AsmStatement& s);
    Relocation relocationOf(const Reference& r, RelocationKind kind, uint32_t offset, uint32_t next) const;
};
