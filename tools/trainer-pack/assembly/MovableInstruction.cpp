#include "trainer-pack/assembly/MovableInstruction.h"

#include "trainer-pack/assembly/CapstoneHandle.h"

#include <memory>

std::variant<size_t, std::string> movableInstructionLength(std::span<const uint8_t> bytes, uint8_t bits) {
    CapstoneHandle capstone(bits);
    if (!capstone.open) {
        return std::string("the disassembler cannot be opened");
    }
    const std::unique_ptr<cs_insn, InstructionFree> insn(cs_malloc(capstone.handle));
    const uint8_t* code = bytes.data();
    size_t left = bytes.size();
    uint64_t address = 0;
    if (insn == nullptr || !cs_disasm_iter(capstone.handle, &code, &left, &address, insn.get())) {
        return std::string("the known bytes there are no whole instruction");
    }
    if (cs_insn_group(capstone.handle, insn.get(), CS_GRP_BRANCH_RELATIVE)) {
        return "its instruction (" + std::string(insn->mnemonic) + ") jumps relative to where it lies";
    }
    if (readsRelativeMemory(*insn)) {
        return "its instruction (" + std::string(insn->mnemonic) + ") reads memory relative to where it lies";
    }
    return static_cast<size_t>(insn->size);
}
