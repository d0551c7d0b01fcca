#include "trainer-pack/assembly/MovableInstruction.h"

#include "trainer-pack/assembly/CapstoneHandle.h"

#include <memory>

namespace {

using Instruction = std::unique_ptr<cs_insn, InstructionFree>;

// The first instruction of `bytes` (counted from address 0) with its details; or why there is none.
std::variant<Instruction, std::string> firstInstruction(const CapstoneHandle& capstone, std::span<const uint8_t> bytes) {
    if (!capstone.open) {
        return std::string("the disassembler cannot be opened");
    }
    Instruction insn(cs_malloc(capstone.handle));
    const uint8_t* code = bytes.data();
    size_t left = bytes.size();
    uint64_t address = 0;
    if (insn == nullptr || !cs_disasm_iter(capstone.handle, &code, &left, &address, insn.get())) {
        return std::string("the known bytes there are no whole instruction");
    }
    return insn;
}

} // namespace

std::variant<size_t, std::string> movableInstructionLength(std::span<const uint8_t> bytes, uint8_t bits) {
    const CapstoneHandle capstone(bits);
    auto first = firstInstruction(capstone, bytes);
    if (const auto* why = std::get_if<std::string>(&first)) {
        return *why;
    }
    const Instruction& insn = std::get<Instruction>(first);
    if (cs_insn_group(capstone.handle, insn.get(), CS_GRP_BRANCH_RELATIVE)) {
        return "its instruction (" + std::string(insn->mnemonic) + ") jumps relative to where it lies";
    }
    if (readsRelativeMemory(*insn)) {
        return "its instruction (" + std::string(insn->mnemonic) + ") reads memory relative to where it lies";
    }
    return static_cast<size_t>(insn->size);
}

std::variant<CopiedInstruction, std::string> copiedInstruction(std::span<const uint8_t> bytes, uint8_t bits) {
    const CapstoneHandle capstone(bits);
    auto first = firstInstruction(capstone, bytes);
    if (const auto* why = std::get_if<std::string>(&first)) {
        return *why;
    }
    const Instruction& insn = std::get<Instruction>(first);
    CopiedInstruction out;
    out.length = insn->size;
    const cs_x86& x86 = insn->detail->x86;
    const std::string mnemonic = insn->mnemonic;
    if (cs_insn_group(capstone.handle, insn.get(), CS_GRP_BRANCH_RELATIVE)) {
        if (mnemonic == "jecxz" || mnemonic == "jcxz" || mnemonic == "jrcxz" || mnemonic.starts_with("loop") ||
            x86.op_count != 1 || x86.operands[0].type != X86_OP_IMM) {
            return "its instruction (" + mnemonic + ") jumps only a short way: from a cave it cannot reach back";
        }
        out.relative = out.branch = true;
        out.text = mnemonic + " " + std::string(kCopiedTarget);
        out.target = x86.operands[0].imm; // counted from address 0, the instruction's first byte
        out.fieldOffset = insn->size - (x86.encoding.imm_size != 0 ? x86.encoding.imm_size : 4u);
        return out;
    }
    for (uint8_t i = 0; i < x86.op_count; ++i) {
        const cs_x86_op& op = x86.operands[i];
        if (op.type != X86_OP_MEM || (op.mem.base != X86_REG_RIP && op.mem.base != X86_REG_EIP)) {
            continue;
        }
        if (op.mem.index != X86_REG_INVALID || op.mem.segment != X86_REG_INVALID) {
            return "its instruction (" + mnemonic + ") reads memory relative to where it lies in a way a copy cannot";
        }
        // Capstone writes the operand as [rip + 0x10] or [rip - 0x10]; the copy names the target instead.
        std::string operands = insn->op_str;
        const size_t open = operands.find("[rip");
        const size_t close = operands.find(']', open);
        if (open == std::string::npos || close == std::string::npos) {
            return "its instruction (" + mnemonic + ") reads memory relative to where it lies in a way a copy cannot";
        }
        operands.replace(open + 1, close - open - 1, kCopiedTarget);
        out.relative = true;
        out.text = mnemonic + " " + operands;
        out.target = static_cast<int64_t>(insn->size) + op.mem.disp;
        out.fieldOffset = x86.encoding.disp_offset;
        return out;
    }
    return out;
}
