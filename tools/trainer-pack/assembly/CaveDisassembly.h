#pragma once

#include "model/Injection.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A piece of an injection's code as inspect shows it: an instruction (read
// back with capstone, Intel syntax), a slot's data, or bytes that are no
// instruction; with what its relocated field leads to.
struct DisassemblyLine {
    uint32_t offset = 0;
    std::vector<uint8_t> bytes;
    std::string text;     // "mov dword ptr [rdi + 8], 0x3e7", "slot hero", "db 00 00"
    std::string target;   // "return point of site 1", "symbol other+8"; empty without a relocated field
};

// Disassembles `code` (the cave's, or a site's patch) for `bits`-bit code.
// Slots show as data; a relocated field holds zeros, so an instruction with
// one says where it really leads instead of what the zeros say.
[[nodiscard]] std::vector<DisassemblyLine> disassemble(std::span<const uint8_t> code, uint8_t bits,
                                                       const std::vector<Relocation>& relocations,
                                                       const std::vector<DataSlot>& slots);

// "label start", "return point of site 1", "symbol hero", with "+8" for an addend.
[[nodiscard]] std::string relocationTargetText(const Relocation& relocation);
