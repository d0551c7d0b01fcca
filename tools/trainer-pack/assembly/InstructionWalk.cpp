#include "trainer-pack/assembly/InstructionWalk.h"

#include "trainer-pack/assembly/CapstoneHandle.h"

#include <algorithm>
#include <memory>

namespace {

// The longest x86 instruction: an instruction cut off at the end is read from
// the bytes followed by this many zeros, to tell how long it is.
constexpr size_t kLongestInstruction = 15;

bool isRelative(csh handle, const cs_insn& insn) {
    return cs_insn_group(handle, &insn, CS_GRP_BRANCH_RELATIVE) || readsRelativeMemory(insn);
}

std::string textOf(const cs_insn& insn) {
    std::string text = insn.mnemonic;
    if (insn.op_str[0] != '\0') {
        text += ' ';
        text += insn.op_str;
    }
    return text;
}

} // namespace

InstructionWalk walkInstructions(std::span<const uint8_t> bytes, uint8_t bits) {
    InstructionWalk walk;
    CapstoneHandle capstone(bits);
    const std::unique_ptr<cs_insn, InstructionFree> insn(capstone.open ? cs_malloc(capstone.handle) : nullptr);
    if (insn == nullptr) {
        walk.cut = "the disassembler cannot be opened";
        return walk;
    }
    std::vector<uint8_t> padded(bytes.begin(), bytes.end());
    padded.resize(bytes.size() + kLongestInstruction, 0);
    size_t at = 0;
    while (at < bytes.size()) {
        const uint8_t* code = padded.data() + at;
        size_t left = padded.size() - at;
        uint64_t address = at;
        if (!cs_disasm_iter(capstone.handle, &code, &left, &address, insn.get())) {
            walk.cut = "byte " + std::to_string(at) + " begins no instruction of " + std::to_string(bits) + "-bit code";
            return walk;
        }
        if (at + insn->size > bytes.size()) {
            // How long it really is depends on the bytes that are not given: not said.
            walk.cut = "they end inside an instruction: the one at byte " + std::to_string(at) +
                       " goes on past their end, and the game would go on in the middle of it; give all the bytes "
                       "of the instructions the patch replaces";
            return walk;
        }
        walk.instructions.push_back({static_cast<uint32_t>(at), insn->size, insn->mnemonic, textOf(*insn),
                                     isRelative(capstone.handle, *insn)});
        at += insn->size;
    }
    return walk;
}

namespace {

// The mnemonics of the instructions of `code` that lead to a place they name:
// those holding one of `relocations`' fields, and those relative to a label
// of the code itself.
void mnemonicsWithFields(std::span<const uint8_t> code, uint8_t bits, const std::vector<Relocation>& relocations,
                         std::vector<std::string>& out) {
    for (const WalkedInstruction& i : walkInstructions(code, bits).instructions) {
        if (i.relative || std::ranges::any_of(relocations, [&](const Relocation& r) {
                return r.offset >= i.offset && r.offset < i.offset + i.size;
            })) {
            out.push_back(i.mnemonic);
        }
    }
}

} // namespace

std::vector<WalkedInstruction> relativesNotCarried(const Injection& injection, size_t site) {
    std::vector<WalkedInstruction> left;
    if (site >= injection.sites.size()) {
        return left;
    }
    std::vector<std::string> carried;
    mnemonicsWithFields(injection.code, injection.bits, injection.relocations, carried);
    mnemonicsWithFields(injection.sites[site].patch, injection.bits, injection.sites[site].relocations, carried);
    for (WalkedInstruction& i : walkInstructions(injection.sites[site].original, injection.bits).instructions) {
        if (i.relative && std::ranges::find(carried, i.mnemonic) == carried.end()) {
            left.push_back(std::move(i));
        }
    }
    return left;
}
