#include "trainer-pack/assembly/AsmOperands.h"

#include <bit>
#include <map>

using namespace asmjit;

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// Every register name asmjit's formatter gives, with its register.
const std::map<std::string, x86::Reg, std::less<>>& registerTable() {
    static const std::map<std::string, x86::Reg, std::less<>> table = [] {
        struct Kind {
            RegType type;
            uint32_t first, count;
        };
        constexpr Kind kKinds[] = {{RegType::kX86_GpbLo, 0, 16}, {RegType::kX86_GpbHi, 0, 4}, {RegType::kX86_Gpw, 0, 16},
                                   {RegType::kX86_Gpd, 0, 16},   {RegType::kX86_Gpq, 0, 16},  {RegType::kX86_Xmm, 0, 16},
                                   {RegType::kX86_Ymm, 0, 16},   {RegType::kX86_Mm, 0, 8},    {RegType::kX86_St, 0, 8},
                                   {RegType::kX86_SReg, 1, 6}, {RegType::kX86_Rip, 0, 1}};
        std::map<std::string, x86::Reg, std::less<>> names;
        for (const Kind& kind : kKinds) {
            for (uint32_t id = kind.first; id < kind.first + kind.count; ++id) {
                String text;
                if (Formatter::formatRegister(text, FormatFlags::kNone, nullptr, Arch::kX64, kind.type, id) ==
                    kErrorOk) {
                    names.emplace(std::string(text.data(), text.size()), x86::Reg::fromTypeAndId(kind.type, id));
                }
            }
        }
        names.emplace("st", x86::st0); // `st` alone is the top of the x87 stack
        return names;
    }();
    return table;
}

AsmSyntaxError error(size_t column, std::string message) { return AsmSyntaxError{column, std::move(message)}; }

// The sum of a term list's numbers, modulo 2^64 as the instruction set takes them.
uint64_t numberSum(const std::vector<AsmTerm>& terms) {
    uint64_t sum = 0;
    for (const AsmTerm& t : terms) {
        if (t.kind == AsmTerm::Kind::Number) {
            sum += t.negative ? uint64_t{0} - t.number : t.number;
        }
    }
    return sum;
}

struct Parts {
    std::optional<x86::Reg> base, index;
    uint32_t shift = 0;
    std::optional<OperandName> name;
};

std::optional<AsmSyntaxError> split(const std::vector<AsmTerm>& terms, Arch arch, bool memory, Parts& parts) {
    for (const AsmTerm& t : terms) {
        if (t.kind == AsmTerm::Kind::Text) {
            return error(t.column, "a text goes only into db");
        }
        if (t.kind == AsmTerm::Kind::Float || t.kind == AsmTerm::Kind::Double) {
            if (memory || terms.size() != 1) {
                return error(t.column, "a typed constant stands alone as an immediate, or in dd and dq");
            }
            continue;
        }
        if (t.kind != AsmTerm::Kind::Name) {
            continue;
        }
        if (const auto reg = registerNamed(t.text, arch)) {
            if (!memory) {
                if (terms.size() != 1 || t.negative) {
                    return error(t.column, "a register stands alone as an operand, or goes in [ ]");
                }
                parts.base = reg;
                continue;
            }
            if (t.negative) {
                return error(t.column, "a register cannot be subtracted");
            }
            const uint64_t scale = t.number == 0 ? 1 : t.number;
            if (scale != 1 && scale != 2 && scale != 4 && scale != 8) {
                return error(t.column, "an index is scaled by 1, 2, 4 or 8");
            }
            if (scale == 1 && !parts.base) {
                parts.base = reg;
            } else if (!parts.index) {
                parts.index = reg;
                parts.shift = static_cast<uint32_t>(std::countr_zero(scale));
            } else {
                return error(t.column, "a memory operand takes at most a base and an index register");
            }
            continue;
        }
        if (registerNamed(t.text, Arch::kX64)) {
            return error(t.column, "32-bit code has no register " + lowered(t.text));
        }
        if (t.number != 0) {
            return error(t.column, "only a register can be scaled");
        }
        if (parts.name) {
            return error(t.column, "an operand names at most one label or symbol");
        }
        if (t.negative) {
            return error(t.column, "a label or symbol cannot be subtracted");
        }
        parts.name = OperandName{t.text, 0, t.column};
    }
    return std::nullopt;
}

std::variant<BuiltOperand, AsmSyntaxError> memoryOperand(const AsmOperand& operand, Arch arch, const Parts& parts,
                                                         const LabelOf& labelOf) {
    const uint64_t displacement = numberSum(operand.terms);
    const auto offset = static_cast<int64_t>(displacement);
    const bool fits32 = offset >= INT32_MIN && offset <= INT32_MAX;
    BuiltOperand out;
    x86::Mem mem;
    if (parts.name) {
        const auto label = labelOf(parts.name->name);
        if (!label) {
            return error(parts.name->column, "\"" + parts.name->name + "\" is not a label of the code, a return point or a symbol");
        }
        if (!fits32) {
            return error(operand.column, "the displacement does not fit 32 bits");
        }
        mem = parts.index ? x86::ptr(*label, parts.index->as<x86::Gp>(), parts.shift, static_cast<int32_t>(offset))
                          : x86::ptr(*label, static_cast<int32_t>(offset));
        // [rip+name] says what [name] means in 64-bit code.
        if (parts.base && (parts.base->type() != RegType::kX86_Rip || parts.index)) {
            return error(operand.column, "a label's memory operand takes no base register");
        }
        out.name = parts.name;
        out.name->addend = offset;
    } else if (parts.base && parts.base->type() == RegType::kX86_Rip) {
        if (!fits32 || parts.index) {
            return error(operand.column, "rip takes a 32-bit displacement and no index");
        }
        mem = x86::ptr(x86::rip, static_cast<int32_t>(offset));
    } else if (parts.base || parts.index) {
        if (!fits32) {
            return error(operand.column, "the displacement does not fit 32 bits");
        }
        if (parts.base && parts.index) {
            mem = x86::ptr(parts.base->as<x86::Gp>(), parts.index->as<x86::Gp>(), parts.shift,
                           static_cast<int32_t>(offset));
        } else if (parts.base) {
            mem = x86::ptr(parts.base->as<x86::Gp>(), static_cast<int32_t>(offset));
        } else {
            mem = x86::ptr(displacement, parts.index->as<x86::Gp>(), parts.shift);
        }
    } else {
        if (arch == Arch::kX86 && displacement > UINT32_MAX && !fits32) {
            return error(operand.column, "32-bit code addresses at most 4 GiB");
        }
        mem = x86::ptr(displacement);
    }
    if (operand.sizeBytes != 0) {
        mem.setSize(operand.sizeBytes);
    }
    if (!operand.segment.empty()) {
        mem.setSegment(registerNamed(operand.segment, arch)->as<x86::SReg>());
    }
    out.operand = mem;
    return out;
}

} // namespace

std::optional<x86::Reg> registerNamed(std::string_view name, Arch arch) {
    const auto& table = registerTable();
    const auto it = table.find(lowered(name));
    if (it == table.end()) {
        return std::nullopt;
    }
    const x86::Reg& reg = it->second;
    if (arch == Arch::kX86) {
        const bool gp = reg.isGp() || reg.isXmm() || reg.isYmm();
        if (reg.type() == RegType::kX86_Gpq || reg.type() == RegType::kX86_Rip || (gp && reg.id() >= 8) ||
            (reg.type() == RegType::kX86_GpbLo && reg.id() >= 4)) {
            return std::nullopt;
        }
    }
    return reg;
}

bool takesRelativeTarget(InstId id) {
    const x86::InstDB::InstInfo& info = x86::InstDB::infoById(id);
    for (const auto* s = info.signatureData(); s != info.signatureEnd(); ++s) {
        for (uint32_t i = 0; i < s->opCount(); ++i) {
            if (s->opSignature(i).hasRel()) {
                return true;
            }
        }
    }
    return false;
}

std::variant<BuiltOperand, AsmSyntaxError> buildOperand(const AsmOperand& operand, Arch arch, bool branch,
                                                        const LabelOf& labelOf) {
    Parts parts;
    if (auto problem = split(operand.terms, arch, operand.memory, parts)) {
        return *problem;
    }
    if (operand.memory) {
        return memoryOperand(operand, arch, parts, labelOf);
    }
    BuiltOperand out;
    if (parts.base) {
        out.operand = *parts.base;
        return out;
    }
    const AsmTerm& first = operand.terms.front();
    if (first.kind == AsmTerm::Kind::Float) {
        out.operand = Imm(std::bit_cast<uint32_t>(static_cast<float>(first.real)));
        return out;
    }
    if (first.kind == AsmTerm::Kind::Double) {
        out.operand = Imm(std::bit_cast<uint64_t>(first.real));
        return out;
    }
    const uint64_t value = numberSum(operand.terms);
    if (!parts.name) {
        out.operand = Imm(static_cast<int64_t>(value));
        return out;
    }
    const auto label = labelOf(parts.name->name);
    if (!label) {
        std::string message = "\"" + parts.name->name + "\" is not a register, a label of the code, a return point or a symbol";
        if (parts.name->name.size() > 1 && (parts.name->name.back() | 0x20) == 'h') {
            message += " (a hexadecimal number starts with a digit: 0" + parts.name->name + ")";
        }
        return error(parts.name->column, message);
    }
    out.name = parts.name;
    out.name->addend = static_cast<int64_t>(value);
    if (branch) {
        if (value != 0) {
            return error(operand.column, "a jump goes to a label or a return point as it is, with nothing added");
        }
        out.operand = *label;
        return out;
    }
    out.address = true;
    out.operand = Imm(0);
    return out;
}
