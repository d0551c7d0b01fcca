#include "trainer-pack/assembly/CodeAssembler.h"

#include "trainer-pack/assembly/AsmOperands.h"
#include "trainer-pack/assembly/CodeAssemblerState.h"

#include <asmjit/x86.h>

#include <algorithm>
#include <bit>
#include <map>

using namespace asmjit;

namespace {

// The placeholder asmjit encodes for a name's address as an immediate (it has
// no such operand): large enough to take the full-width form of the
// instruction, and found again at its end, where x86 keeps immediates.
constexpr uint64_t kAddressMark64 = 0x7E5A3C1B2D4F6A88;
constexpr uint32_t kAddressMark32 = 0x7E5A3C1B;

// The string instructions by their short names, which asmjit writes with operands.
struct StringInstruction {
    std::string_view name;
    InstId id;
    char operands; // 'd': (dst, src) memory; 'a': accumulator first; 's': accumulator second; 'c': (src, dst)
};
constexpr std::string_view kWidthSuffixes = "bwdq";
constexpr StringInstruction kStringInstructions[] = {{"movs", x86::Inst::kIdMovs, 'd'},
                                                     {"stos", x86::Inst::kIdStos, 's'},
                                                     {"lods", x86::Inst::kIdLods, 'a'},
                                                     {"scas", x86::Inst::kIdScas, 'a'},
                                                     {"cmps", x86::Inst::kIdCmps, 'c'}};

std::string asmjitProblem(Error err) {
    switch (err) {
    case kErrorInvalidInstruction:
        return "the instruction does not take these operands";
    case kErrorAmbiguousOperandSize:
        return "say the size of the memory operand: byte, word, dword or qword ptr [...]";
    case kErrorOperandSizeMismatch:
    case kErrorInvalidOperandSize:
        return "the operands' sizes do not agree";
    case kErrorInvalidImmediate:
        return "the number does not fit the operand";
    case kErrorInvalidPhysId:
    case kErrorInvalidUseOfGpq:
        return "32-bit code has no such register";
    case kErrorInvalidUseOfGpbHi:
        return "ah, bh, ch and dh do not go with this instruction";
    case kErrorInvalidDisplacement:
        return "the target is out of reach of a short jump";
    case kErrorInvalidAddress:
    case kErrorInvalidAddressIndex:
    case kErrorInvalidAddress64Bit:
        return "the instruction cannot take this memory operand (in 64-bit code a label's operand takes no index)";
    case kErrorInvalidLockPrefix:
    case kErrorInvalidRepPrefix:
    case kErrorInvalidPrefixCombination:
        return "the instruction does not take this prefix";
    default:
        return std::string("asmjit refuses it: ") + DebugUtils::errorAsString(err);
    }
}

} // namespace

CodeAssembler::CodeAssembler(uint8_t bits, NameLookup lookup)
    : state_(std::make_unique<State>(bits, std::move(lookup))) {}

CodeAssembler::~CodeAssembler() = default;

uint32_t CodeAssembler::offset() const { return state_->offset(); }

std::optional<std::string> CodeAssembler::label(const std::string& name) {
    NameMeaning meaning;
    state_->placed.push_back({name, state_->offset()});
    if (const auto label = state_->labelOf(name, meaning); label && meaning.local) {
        if (const Error err = state_->a.bind(*label); err != kErrorOk) {
            return err == kErrorInvalidDisplacement ? "a short jump before this label cannot reach it (-128 to 127 bytes)"
                                                    : asmjitProblem(err);
        }
    }
    return std::nullopt;
}

std::optional<AsmSyntaxError> CodeAssembler::emit(const AsmStatement& statement) {
    switch (statement.kind) {
    case AsmStatement::Kind::None:
        return std::nullopt;
    case AsmStatement::Kind::Instruction:
        return state_->instruction(statement);
    case AsmStatement::Kind::Data:
        return state_->data(statement);
    default:
        return state_->filler(statement);
    }
}

std::optional<AsmSyntaxError> CodeAssembler::State::instruction(const AsmStatement& s) {
    InstId id = InstAPI::stringToInstId(arch(), s.mnemonic.data(), s.mnemonic.size());
    std::vector<Operand> operands;
    // movsb, stosd, ...: the string instructions without operands.
    if (s.operands.empty() && s.mnemonic.size() == 5) {
        const size_t width = kWidthSuffixes.find(s.mnemonic.back());
        for (const auto& string : kStringInstructions) {
            if (width != std::string_view::npos && s.mnemonic.starts_with(string.name) && (width < 3 || bits == 64)) {
                const uint32_t size = 1u << width;
                const x86::Gp di = bits == 64 ? x86::Gp(x86::rdi) : x86::Gp(x86::edi);
                const x86::Gp si = bits == 64 ? x86::Gp(x86::rsi) : x86::Gp(x86::esi);
                const x86::Mem dst = x86::ptr(di, 0, size), src = x86::ptr(si, 0, size);
                const x86::Reg ax = x86::Reg::fromTypeAndId(
                    size == 1 ? RegType::kX86_GpbLo : size == 2 ? RegType::kX86_Gpw : size == 4 ? RegType::kX86_Gpd : RegType::kX86_Gpq, 0);
                id = string.id;
                operands = string.operands == 'd'   ? std::vector<Operand>{dst, src}
                           : string.operands == 's' ? std::vector<Operand>{dst, ax}
                           : string.operands == 'c' ? std::vector<Operand>{src, dst}
                           : string.id == x86::Inst::kIdLods ? std::vector<Operand>{ax, src}
                                                             : std::vector<Operand>{ax, dst};
            }
        }
    }
    if (id == BaseInst::kIdNone) {
        return at(s.column, "unknown instruction \"" + s.mnemonic + "\"");
    }
    const bool branch = takesRelativeTarget(id);
    Reference reference;
    bool hasName = false;
    bool address = false;
    for (const AsmOperand& text : s.operands) {
        auto built = buildOperand(text, arch(), branch, [&](std::string_view name) {
            return labelOf(name, reference.meaning);
        });
        if (auto* problem = std::get_if<AsmSyntaxError>(&built)) {
            return *problem;
        }
        BuiltOperand& operand = std::get<BuiltOperand>(built);
        if (branch && operand.operand.isImm()) {
            return at(text.column, "a jump or call goes to a label, a return point or a symbol, not to a fixed address");
        }
        if (operand.name) {
            if (hasName) {
                return at(operand.name->column, "an instruction names at most one label or symbol");
            }
            hasName = true;
            reference.name = operand.name->name;
            reference.addend = operand.name->addend;
            address = operand.address;
            if (address) {
                operand.operand = bits == 64 ? Imm(kAddressMark64) : Imm(kAddressMark32);
            }
        }
        operands.push_back(operand.operand);
    }
    for (const std::string& prefix : s.prefixes) {
        if (prefix == "lock") {
            a.lock();
        } else if (prefix == "repne" || prefix == "repnz") {
            a.repne();
        } else {
            a.rep();
        }
    }
    if (s.jump == AsmStatement::JumpForm::Short) {
        a.short_();
    } else if (s.jump == AsmStatement::JumpForm::Near) {
        a.long_();
    }
    reference.start = offset();
    reference.relocationsBefore = code.relocEntries().size();
    const std::string_view addressProblem = bits == 64
                                                ? "in 64-bit code a name's address goes into mov r64, name (or use lea r64, [name])"
                                                : "the instruction does not take a name's address here";
    if (const Error err = a.emitOpArray(id, operands.data(), operands.size()); err != kErrorOk) {
        return at(s.column, address && err == kErrorInvalidImmediate ? std::string(addressProblem) : asmjitProblem(err));
    }
    reference.end = offset();
    reference.relocationsAfter = code.relocEntries().size();
    if (address) {
        const uint32_t width = bits == 64 ? 8 : 4;
        const uint64_t mark = bits == 64 ? kAddressMark64 : kAddressMark32;
        uint8_t* field = code.textSection()->buffer().data() + reference.end - width;
        uint64_t found = 0;
        for (uint32_t i = 0; i < width && reference.end - reference.start >= width; ++i) {
            found |= uint64_t{field[i]} << (8 * i);
        }
        if (found != mark) {
            return at(s.column, std::string(addressProblem));
        }
        std::fill(field, field + width, uint8_t{0});
        immediates.push_back(relocationOf(reference, bits == 64 ? RelocationKind::Abs64 : RelocationKind::Abs32,
                                          reference.end - width, 0));
    } else if (hasName) {
        references.push_back(std::move(reference));
    }
    return std::nullopt;
}

Relocation CodeAssembler::State::relocationOf(const Reference& r, RelocationKind kind, uint32_t offset,
                                              uint32_t next) const {
    Relocation out{kind, offset, next, RelocationTarget::Label, r.name, 0, r.addend};
    if (!r.meaning.local) {
        out.target = r.meaning.external.target;
        out.name = r.meaning.external.name;
        out.site = r.meaning.external.site;
    }
    return out;
}

std::variant<CodeAssembler::Output, std::string> CodeAssembler::finish() {
    State& s = *state_;
    Output out;
    const CodeBuffer& buffer = s.code.textSection()->buffer();
    out.bytes.assign(buffer.data(), buffer.data() + buffer.size());
    out.labels = s.placed;
    out.alignment = s.alignment;
    out.relocations = s.immediates;
    size_t covered = 0;
    // The fields asmjit left open: a name's absolute address (a relocation
    // entry), or anything outside the code (a link of a label never bound).
    for (const State::Reference& r : s.references) {
        for (size_t i = r.relocationsBefore; r.meaning.local && i < r.relocationsAfter; ++i) {
            const RelocEntry* entry = s.code.relocEntries()[i];
            if (entry->relocType() != RelocType::kRelToAbs) {
                return std::string("asmjit made a relocation of a kind an injection cannot carry");
            }
            const auto field = static_cast<uint32_t>(entry->sourceOffset() + entry->format().valueOffset());
            out.relocations.push_back(s.relocationOf(
                r, entry->format().valueSize() == 8 ? RelocationKind::Abs64 : RelocationKind::Abs32, field, 0));
            ++covered;
        }
    }
    for (const auto& [key, label] : s.externals) {
        for (const LabelLink* link = s.code.labelEntry(label)->links(); link != nullptr; link = link->next) {
            const auto field = static_cast<uint32_t>(link->offset);
            const auto r = std::ranges::find_if(s.references, [&](const State::Reference& ref) {
                return !ref.meaning.local && ref.start <= field && field < ref.end;
            });
            if (r == s.references.end()) {
                return std::string("asmjit left a field open that no statement named");
            }
            const uint32_t size = link->format.valueSize();
            if (link->relocId != Globals::kInvalidId) {
                out.relocations.push_back(
                    s.relocationOf(*r, size == 8 ? RelocationKind::Abs64 : RelocationKind::Abs32, field, 0));
                ++covered;
            } else {
                out.relocations.push_back(
                    s.relocationOf(*r, size == 1 ? RelocationKind::Rel8 : RelocationKind::Rel32, field, r->end));
            }
        }
    }
    if (covered != s.code.relocEntries().size()) {
        return std::string("asmjit made a relocation that no statement named");
    }
    std::ranges::sort(out.relocations, {}, &Relocation::offset);
    return out;
}
