#pragma once

#include <capstone/capstone.h>

#include <cstdint>

// A capstone handle for x86 code of `bits` bits with instruction details on,
// closed once whenever it was opened; `open` is false when it cannot be used.
class CapstoneHandle {
public:
    explicit CapstoneHandle(uint8_t bits) {
        opened_ = cs_open(CS_ARCH_X86, bits == 64 ? CS_MODE_64 : CS_MODE_32, &handle) == CS_ERR_OK;
        open = opened_ && cs_option(handle, CS_OPT_DETAIL, CS_OPT_ON) == CS_ERR_OK;
    }
    ~CapstoneHandle() {
        if (opened_) {
            cs_close(&handle);
        }
    }
    CapstoneHandle(const CapstoneHandle&) = delete;
    CapstoneHandle& operator=(const CapstoneHandle&) = delete;

    csh handle = 0;
    bool open = false;

private:
    bool opened_ = false; // a handle whose option was refused is closed all the same
};

// Frees one instruction of cs_malloc.
struct InstructionFree {
    void operator()(cs_insn* insn) const { cs_free(insn, 1); }
};

// Whether an operand of `insn` (read with details) is memory relative to where
// the instruction lies (rip or eip based).
[[nodiscard]] inline bool readsRelativeMemory(const cs_insn& insn) {
    const cs_x86& x86 = insn.detail->x86;
    for (uint8_t i = 0; i < x86.op_count; ++i) {
        if (x86.operands[i].type == X86_OP_MEM &&
            (x86.operands[i].mem.base == X86_REG_RIP || x86.operands[i].mem.base == X86_REG_EIP)) {
            return true;
        }
    }
    return false;
}
