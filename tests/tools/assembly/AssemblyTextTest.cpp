#include "trainer-pack/assembly/AssemblyText.h"

#include <gtest/gtest.h>

namespace {

AsmLine lineOf(std::string_view text) {
    auto parsed = parseAssemblyLine(text);
    if (auto* problem = std::get_if<AsmSyntaxError>(&parsed)) {
        ADD_FAILURE() << text << ": column " << problem->column << ": " << problem->message;
        return {};
    }
    return std::get<AsmLine>(std::move(parsed));
}

TEST(AssemblyTextTest, ReadsLabelsPrefixesAndOperands) {
    const AsmLine line = lineOf("back: slot hero:  LOCK xadd DWORD PTR fs:[rbx+rcx*4-10h], eax ; count it");
    ASSERT_EQ(line.labels.size(), 2u);
    EXPECT_EQ(line.labels[0].name, "back");
    EXPECT_FALSE(line.labels[0].slot);
    EXPECT_EQ(line.labels[1].name, "hero");
    EXPECT_TRUE(line.labels[1].slot);
    EXPECT_EQ(line.labels[1].column, 7u);
    const AsmStatement& s = line.statement;
    EXPECT_EQ(s.kind, AsmStatement::Kind::Instruction);
    EXPECT_EQ(s.prefixes, std::vector<std::string>{"lock"});
    EXPECT_EQ(s.mnemonic, "xadd");
    ASSERT_EQ(s.operands.size(), 2u);
    const AsmOperand& memory = s.operands[0];
    EXPECT_TRUE(memory.memory);
    EXPECT_EQ(memory.sizeBytes, 4);
    EXPECT_EQ(memory.segment, "fs");
    ASSERT_EQ(memory.terms.size(), 3u);
    EXPECT_EQ(memory.terms[0].text, "rbx");
    EXPECT_EQ(memory.terms[1].text, "rcx");
    EXPECT_EQ(memory.terms[1].number, 4u) << "the scale";
    EXPECT_EQ(memory.terms[2].number, 0x10u);
    EXPECT_TRUE(memory.terms[2].negative);
    EXPECT_EQ(s.operands[1].terms[0].text, "eax");
}

// The number rules: decimal unless 0x or a trailing h says hexadecimal.
TEST(AssemblyTextTest, ReadsNumbersTypedConstantsAndTexts) {
    struct Case {
        std::string_view text;
        AsmTerm::Kind kind;
        uint64_t number;
        double real;
        bool negative;
    };
    const Case cases[] = {
        {"dd 999", AsmTerm::Kind::Number, 999, 0, false},
        {"dd 0x3E7", AsmTerm::Kind::Number, 999, 0, false},
        {"dd 3E7h", AsmTerm::Kind::Number, 999, 0, false},
        {"dd 0FFFFFFFFh", AsmTerm::Kind::Number, 0xFFFFFFFF, 0, false},
        {"dd -5", AsmTerm::Kind::Number, 5, 0, true},
        {"dq 18446744073709551615", AsmTerm::Kind::Number, UINT64_MAX, 0, false},
        {"dd (float)2.5", AsmTerm::Kind::Float, 0, 2.5, false},
        {"dd (FLOAT) -1e3", AsmTerm::Kind::Float, 0, -1000, false},
        {"dq (double)100", AsmTerm::Kind::Double, 0, 100, false},
    };
    for (const Case& c : cases) {
        const AsmLine line = lineOf(c.text);
        ASSERT_EQ(line.statement.operands.size(), 1u) << c.text;
        const AsmTerm& t = line.statement.operands[0].terms.at(0);
        EXPECT_EQ(t.kind, c.kind) << c.text;
        EXPECT_EQ(t.number, c.number) << c.text;
        EXPECT_EQ(t.real, c.real) << c.text;
        EXPECT_EQ(t.negative, c.negative) << c.text;
    }
    const AsmLine text = lineOf("db 'a;b', \"c'd\", 0");
    ASSERT_EQ(text.statement.operands.size(), 3u);
    EXPECT_EQ(text.statement.operands[0].terms[0].text, "a;b");
    EXPECT_EQ(text.statement.operands[1].terms[0].text, "c'd");
    EXPECT_EQ(lineOf("nop 5").statement.kind, AsmStatement::Kind::Nops);
    EXPECT_EQ(lineOf("nop").statement.kind, AsmStatement::Kind::Instruction);
    EXPECT_EQ(lineOf("align 16, 0CCh").statement.kind, AsmStatement::Kind::Align);
    EXPECT_EQ(lineOf("jmp short x").statement.jump, AsmStatement::JumpForm::Short);
    EXPECT_EQ(lineOf("fld st(3)").statement.operands[0].terms[0].text, "st3");
    EXPECT_EQ(lineOf("  // only a comment").statement.kind, AsmStatement::Kind::None);
}

TEST(AssemblyTextTest, RefusesWhatIsNotAssemblyNamingTheColumn) {
    struct Case {
        std::string_view text;
        size_t column;
        std::string_view message;
    };
    const Case cases[] = {
        {"mov eax, [rbx+4", 16, "expected ']'"},
        {"mov eax, 99999999999999999999", 10, "does not fit 64 bits"},
        {"mov eax, 0x", 10, "\"0x\" is not a number"},
        {"mov eax, 12G", 10, "\"12G\" is not a number"},
        {"mov eax, dword 5", 16, "\"dword\" says the size of a memory operand"},
        {"mov eax, fs:5", 13, "a segment goes with a memory operand"},
        {"mov eax, ", 10, "an operand is missing"},
        {"mov eax, [ebx+", 15, "the line ends where a number, a register or a name should follow"},
        {"mov eax,, 1", 9, "an operand is missing"},
        {"mov eax, 'a'", 10, "a text goes only into db"},
        {"dd (int)5", 4, "expected (float) or (double)"},
        {"dd (float)x", 11, "expected a decimal number after (float)"},
        {"db 'x", 4, "the text has no closing '"},
        {"mov eax, 1 2", 12, "unexpected \"2\""},
        {"mov eax, #1", 10, "expected a number, a register or a name"},
        {"fld st(9", 9, "expected st(0) to st(7)"},
        {"rep", 4, "\"rep\" prefixes an instruction; none follows"},
        {"db", 3, "db needs at least one value"},
    };
    for (const Case& c : cases) {
        auto parsed = parseAssemblyLine(c.text);
        const auto* problem = std::get_if<AsmSyntaxError>(&parsed);
        ASSERT_NE(problem, nullptr) << c.text;
        EXPECT_EQ(problem->column, c.column) << c.text << ": " << problem->message;
        EXPECT_NE(problem->message.find(c.message), std::string::npos) << c.text << ": " << problem->message;
    }
    const auto tooLong = parseAssemblyLine(std::string(kMaxAssemblyLineBytes + 1, ' '));
    EXPECT_TRUE(std::holds_alternative<AsmSyntaxError>(tooLong));
}

} // namespace
