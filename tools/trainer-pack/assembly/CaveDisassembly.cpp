#include "trainer-pack/assembly/CaveDisassembly.h"

#include <capstone/capstone.h>

#include <algorithm>
#include <memory>

namespace {

// The instruction-less pieces, at most this many bytes to a line.
constexpr size_t kDataBytesPerLine = 8;

struct CapstoneCloser {
    void operator()(csh* handle) const {
        cs_close(handle);
        delete handle;
    }
};
using Capstone = std::unique_ptr<csh, CapstoneCloser>;

Capstone open(uint8_t bits) {
    auto handle = std::make_unique<csh>();
    if (cs_open(CS_ARCH_X86, bits == 64 ? CS_MODE_64 : CS_MODE_32, handle.get()) != CS_ERR_OK) {
        return nullptr;
    }
    return Capstone(handle.release());
}

std::string targetsWithin(const std::vector<Relocation>& relocations, uint32_t begin, uint32_t end) {
    std::string text;
    for (const Relocation& r : relocations) {
        if (r.offset >= begin && r.offset < end) {
            text += (text.empty() ? "" : ", ") + relocationTargetText(r);
        }
    }
    return text;
}

void dataLines(std::span<const uint8_t> code, uint32_t begin, uint32_t end, const std::string& what,
               std::vector<DisassemblyLine>& out) {
    for (uint32_t at = begin; at < end;) {
        const auto count = static_cast<uint32_t>(std::min<size_t>(kDataBytesPerLine, end - at));
        out.push_back({at, {code.begin() + at, code.begin() + at + count}, at == begin ? what : "", ""});
        at += count;
    }
}

} // namespace

std::string relocationTargetText(const Relocation& r) {
    std::string text;
    switch (r.target) {
    case RelocationTarget::Label:
        text = "label " + r.name;
        break;
    case RelocationTarget::Return:
        text = "return point of site " + std::to_string(r.site + 1);
        break;
    case RelocationTarget::Symbol:
        text = "symbol " + r.name;
        break;
    }
    if (r.addend != 0) {
        text += (r.addend > 0 ? "+" : "") + std::to_string(r.addend);
    }
    return text;
}

std::vector<DisassemblyLine> disassemble(std::span<const uint8_t> code, uint8_t bits,
                                         const std::vector<Relocation>& relocations,
                                         const std::vector<DataSlot>& slots) {
    std::vector<DisassemblyLine> out;
    const Capstone capstone = open(bits);
    cs_insn* insn = capstone ? cs_malloc(*capstone) : nullptr;
    const auto size = static_cast<uint32_t>(code.size());
    for (uint32_t at = 0; at < size;) {
        const auto slot = std::ranges::find_if(slots, [&](const DataSlot& s) {
            return s.sizeBytes > 0 && s.offset <= at && at < s.offset + s.sizeBytes;
        });
        if (slot != slots.end()) {
            const uint32_t end = std::min(size, slot->offset + slot->sizeBytes);
            dataLines(code, at, end, "slot " + slot->name, out);
            at = end;
            continue;
        }
        // Decode up to the next slot, so that an instruction never swallows one.
        uint32_t limit = size;
        for (const DataSlot& s : slots) {
            if (s.sizeBytes > 0 && s.offset > at) {
                limit = std::min(limit, s.offset);
            }
        }
        const uint8_t* bytes = code.data() + at;
        size_t left = limit - at;
        uint64_t address = at;
        if (insn != nullptr && cs_disasm_iter(*capstone, &bytes, &left, &address, insn)) {
            const auto end = static_cast<uint32_t>(address);
            std::string text = insn->mnemonic;
            if (insn->op_str[0] != '\0') {
                text += std::string(" ") + insn->op_str;
            }
            out.push_back({at, {code.begin() + at, code.begin() + end}, text, targetsWithin(relocations, at, end)});
            at = end;
            continue;
        }
        dataLines(code, at, at + 1, "(no instruction)", out);
        ++at;
    }
    if (insn != nullptr) {
        cs_free(insn, 1);
    }
    return out;
}
