#include "trainer-pack/assembly/CodeAssemblerState.h"

#include "trainer-pack/assembly/AsmOperands.h"

#include <algorithm>
#include <bit>

using namespace asmjit;

std::optional<AsmSyntaxError> CodeAssembler::State::data(const AsmStatement& s) {
    const uint32_t size = s.mnemonic == "db" ? 1 : s.mnemonic == "dw" ? 2 : s.mnemonic == "dd" ? 4 : 8;
    for (const AsmOperand& value : s.operands) {
        const AsmTerm& first = value.terms.front();
        if (value.memory) {
            return at(value.column, s.mnemonic + " takes values, not memory operands");
        }
        if (first.kind == AsmTerm::Kind::Text) {
            if (size != 1 || value.terms.size() != 1) {
                return at(first.column, "a text goes only into db, as a value of its own");
            }
            (void)a.embed(first.text.data(), first.text.size());
            continue;
        }
        if (first.kind == AsmTerm::Kind::Float || first.kind == AsmTerm::Kind::Double) {
            const bool isFloat = first.kind == AsmTerm::Kind::Float;
            if (size != (isFloat ? 4u : 8u) || value.terms.size() != 1) {
                return at(first.column, isFloat ? "(float) fills 4 bytes: write it in dd" : "(double) fills 8 bytes: write it in dq");
            }
            const uint64_t bytes = isFloat ? std::bit_cast<uint32_t>(static_cast<float>(first.real))
                                           : std::bit_cast<uint64_t>(first.real);
            (void)a.embed(&bytes, size); // little-endian, as the game reads it
            continue;
        }
        Reference reference;
        auto built = buildOperand(value, arch(), false, [&](std::string_view name) {
            return labelOf(name, reference.meaning);
        });
        if (auto* problem = std::get_if<AsmSyntaxError>(&built)) {
            return *problem;
        }
        const BuiltOperand& operand = std::get<BuiltOperand>(built);
        if (operand.operand.isReg()) {
            return at(value.column, s.mnemonic + " takes values, not registers");
        }
        if (operand.name) {
            if (size < 4) {
                return at(value.column, "a name's address takes dd or dq");
            }
            NameMeaning meaning;
            const Label label = *labelOf(operand.name->name, meaning);
            reference.name = operand.name->name;
            reference.addend = operand.name->addend;
            reference.start = offset();
            reference.relocationsBefore = code.relocEntries().size();
            (void)a.embedLabel(label, size);
            reference.end = offset();
            reference.relocationsAfter = code.relocEntries().size();
            references.push_back(std::move(reference));
            continue;
        }
        const auto number = static_cast<uint64_t>(operand.operand.as<Imm>().value());
        const auto asSigned = static_cast<int64_t>(number);
        const int64_t low = size == 8 ? INT64_MIN : -(int64_t{1} << (8 * size - 1));
        if (size < 8 && (asSigned < low || (asSigned >= 0 && number >> (8 * size) != 0))) {
            return at(value.column, "the value does not fit " + s.mnemonic + " (" + std::to_string(size) + " bytes)");
        }
        (void)a.embed(&number, size);
    }
    return std::nullopt;
}

std::optional<AsmSyntaxError> CodeAssembler::State::filler(const AsmStatement& s) {
    const bool align = s.kind == AsmStatement::Kind::Align;
    const size_t most = align ? 2 : 1;
    if (s.operands.empty() || s.operands.size() > most) {
        return at(s.column, align ? "align takes a power of two, then a fill byte if not 90h: align 16, 0CCh"
                                  : "nop takes a count of bytes: nop 3");
    }
    std::vector<uint64_t> numbers;
    for (const AsmOperand& operand : s.operands) {
        if (operand.memory || operand.terms.size() != 1 || operand.terms[0].kind != AsmTerm::Kind::Number ||
            operand.terms[0].negative) {
            return at(operand.column, "expected a number");
        }
        numbers.push_back(operand.terms[0].number);
    }
    uint64_t count = numbers[0];
    uint8_t fill = 0x90;
    if (align) {
        if (count == 0 || (count & (count - 1)) != 0 || count > kMaxCaveAlignment) {
            return at(s.operands[0].column, "align takes a power of two up to " + std::to_string(kMaxCaveAlignment));
        }
        if (numbers.size() == 2 && numbers[1] > 255) {
            return at(s.operands[1].column, "the fill is a byte (0 to 255)");
        }
        fill = numbers.size() == 2 ? static_cast<uint8_t>(numbers[1]) : fill;
        alignment = std::max(alignment, static_cast<uint32_t>(count));
        count = (count - offset() % count) % count;
    }
    if (count > kMaxCaveBytes) {
        return at(s.operands[0].column, "more bytes than a cave holds");
    }
    const std::vector<uint8_t> bytes(static_cast<size_t>(count), fill);
    (void)a.embed(bytes.data(), bytes.size());
    return std::nullopt;
}
