#include "trainer-pack/assembly/MovableInstruction.h"

#include <capstone/capstone.h>

#include <memory>

namespace {

struct Capstone {
    csh handle = 0;
    bool open = false;
    explicit Capstone(uint8_t bits) {
        open = cs_open(CS_ARCH_X86, bits == 64 ? CS_MODE_64 : CS_MODE_32, &handle) == CS_ERR_OK &&
               cs_option(handle, CS_OPT_DETAIL, CS_OPT_ON) == CS_ERR_OK;
    }
    ~Capstone() {
        if (open) {
            cs_close(&handle);
        }
    }
    Capstone(const Capstone&) = delete;
    Capstone& operator=(const Capstone&) = delete;
};

struct InstructionFree {
    void operator()(cs_insn* insn) const { cs_free(insn, 1); }
};

} // namespace

std::variant<size_t, std::string> movableInstructionLength(std::span<const uint8_t> bytes, uint8_t bits) {
    Capstone capstone(bits);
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
    const cs_x86& x86 = insn->detail->x86;
    for (uint8_t i = 0; i < x86.op_count; ++i) {
        if (x86.operands[i].type == X86_OP_MEM &&
            (x86.operands[i].mem.base == X86_REG_RIP || x86.operands[i].mem.base == X86_REG_EIP)) {
            return "its instruction (" + std::string(insn->mnemonic) + ") reads memory relative to where it lies";
        }
    }
    return static_cast<size_t>(insn->size);
}
