#include "trainer-pack/assembly/AssemblyText.h"

#include "trainer-pack/assembly/AsmLineParser.h"

#include <optional>

namespace assembly_text {

std::variant<AsmLine, AsmSyntaxError> LineParser::parse() {
    AsmLine line;
    if (s_.size() > kMaxAssemblyLineBytes) {
        return AsmSyntaxError{kMaxAssemblyLineBytes + 1,
                              "the line is longer than " + std::to_string(kMaxAssemblyLineBytes) + " bytes"};
    }
    if (!labels(line) || !statement(line.statement)) {
        return error_;
    }
    if (!atEnd()) {
        fail(i_, "unexpected \"" + std::string(rest()) + "\"");
        return error_;
    }
    return line;
}

bool LineParser::labels(AsmLine& line) {
    for (;;) {
        std::string_view word = peekIdentifier();
        if (word.empty()) {
            return true;
        }
        const size_t at = i_;
        bool slot = false;
        if (lowered(word) == "slot" && !colonAfter(word)) {
            const size_t save = i_;
            i_ += word.size();
            word = peekIdentifier();
            if (word.empty() || !colonAfter(word)) {
                i_ = save; // `slot` as an instruction's name: the assembler refuses it
                return true;
            }
            slot = true;
        } else if (!colonAfter(word)) {
            return true;
        }
        i_ += word.size();
        take(':');
        line.labels.push_back({std::string(word), slot, at + 1});
    }
}

bool LineParser::statement(AsmStatement& out) {
    if (atEnd()) {
        return true;
    }
    out.column = i_ + 1;
    std::string word = lowered(identifier());
    while (among(kPrefixes, word)) {
        out.prefixes.push_back(word);
        if (atEnd()) {
            return fail(i_, "\"" + word + "\" prefixes an instruction; none follows");
        }
        out.column = i_ + 1;
        word = lowered(identifier());
    }
    if (word.empty()) {
        return fail(i_, "expected a label or an instruction, not \"" + std::string(rest()) + "\"");
    }
    out.mnemonic = word;
    if (word == "db" || word == "dw" || word == "dd" || word == "dq") {
        out.kind = AsmStatement::Kind::Data;
        return operands(out, true) && (!out.operands.empty() || fail(i_, word + " needs at least one value"));
    }
    if (word == "align" || (word == "nop" && !atEnd() && i_ < s_.size() && isDigit(s_[i_]))) {
        out.kind = word == "align" ? AsmStatement::Kind::Align : AsmStatement::Kind::Nops;
        return operands(out, false);
    }
    out.kind = AsmStatement::Kind::Instruction;
    const std::string form = lowered(peekIdentifier());
    if (form == "short" || form == "near") {
        out.jump = form == "short" ? AsmStatement::JumpForm::Short : AsmStatement::JumpForm::Near;
        identifier();
    }
    return operands(out, false);
}

bool LineParser::operands(AsmStatement& out, bool data) {
    if (atEnd()) {
        return true;
    }
    do {
        AsmOperand operand;
        if (!this->operand(operand, data)) {
            return false;
        }
        out.operands.push_back(std::move(operand));
    } while (take(','));
    return true;
}

} // namespace assembly_text

std::variant<AsmLine, AsmSyntaxError> parseAssemblyLine(std::string_view line) { return assembly_text::LineParser(line).parse(); }

uint8_t operandSizeNamed(std::string_view word) {
    struct Size {
        std::string_view name;
        uint8_t bytes;
    };
    constexpr Size kSizes[] = {{"byte", 1},   {"word", 2},     {"dword", 4},    {"qword", 8},
                               {"tword", 10}, {"tbyte", 10},   {"oword", 16},   {"xmmword", 16},
                               {"ymmword", 32}, {"zmmword", 64}};
    for (const Size& size : kSizes) {
        if (size.name == word) {
            return size.bytes;
        }
    }
    return 0;
}
