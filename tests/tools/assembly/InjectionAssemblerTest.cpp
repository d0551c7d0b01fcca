#include "trainer-pack/assembly/InjectionAssembler.h"

#include "AsmExpectedEncodings.h"
#include "model/HexBytes.h"
#include "process/CaveRelocation.h"

#include <gtest/gtest.h>

#include <sstream>

// Readable failures.
void PrintTo(const Relocation& r, std::ostream* out) {
    *out << "{" << relocationKindName(r.kind) << " at " << r.offset << " next " << r.next << " target "
         << static_cast<int>(r.target) << " \"" << r.name << "\" site " << r.site << " addend " << r.addend << "}";
}
void PrintTo(const DataSlot& s, std::ostream* out) { *out << "{" << s.name << " at " << s.offset << ", " << s.sizeBytes << "}"; }
void PrintTo(const CaveLabel& l, std::ostream* out) { *out << "{" << l.name << " at " << l.offset << "}"; }

namespace {

using Symbols = std::set<std::string, std::less<>>;

std::vector<std::string> linesOf(std::string_view text, std::string_view separator = " | ") {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + separator.size()) {
        lines.emplace_back(text.substr(start, at - start));
    }
    lines.emplace_back(text.substr(start));
    return lines;
}

InjectionSiteSource siteAt(std::string_view address, std::vector<uint8_t> original) {
    InjectionSiteSource site;
    site.addressText = address;
    site.address = std::get<AddressExpression>(parseAddressExpression(address));
    site.original = std::move(original);
    site.returnName = "return";
    return site;
}

InjectionSource sourceOf(std::vector<std::string> code) {
    InjectionSource source;
    source.code = std::move(code);
    source.sites.push_back(siteAt("game.exe+1000", {0x29, 0x47, 0x08, 0x8B, 0x47, 0x0C}));
    return source;
}

std::string errorsText(const std::vector<AssemblyError>& errors) {
    std::ostringstream out;
    for (const auto& e : errors) {
        out << e.where << " line " << e.line << " column " << e.column << ": " << e.message << "\n";
    }
    return out.str();
}

Injection assembled(const InjectionSource& source, uint8_t bits, const Symbols& symbols = {}) {
    auto result = assembleInjection(source, bits, symbols);
    if (auto* errors = std::get_if<std::vector<AssemblyError>>(&result)) {
        ADD_FAILURE() << errorsText(*errors);
        return {};
    }
    return std::get<Injection>(std::move(result));
}

// asmjit, driven by the text, against GNU as on the same instructions
// (tests/tools/assembly/asm/encodings.txt, assembled at build time).
TEST(InjectionAssemblerTest, EncodesEachInstructionAsGnuAsDoes) {
    ASSERT_GT(std::size(kExpectedEncodings), 80u);
    for (const ExpectedEncoding& e : kExpectedEncodings) {
        auto result = assembleInjection(sourceOf(linesOf(e.text)), static_cast<uint8_t>(e.bits), {});
        if (auto* errors = std::get_if<std::vector<AssemblyError>>(&result)) {
            ADD_FAILURE() << e.bits << "-bit \"" << e.text << "\": " << errorsText(*errors);
            continue;
        }
        EXPECT_EQ(formatHexBytes(std::get<Injection>(result).code), e.bytes) << e.bits << "-bit \"" << e.text << "\"";
    }
}

// Every kind of field that depends on where things lie, as the runtime will
// fill it in, and nothing for what the code resolves itself.
TEST(InjectionAssemblerTest, MakesARelocationOfEachFieldThatDependsOnThePlace) {
    InjectionSource source = sourceOf({
        "start:",
        "  mov qword ptr [hero], rdi          ; rip-relative within the cave: no relocation",
        "  mov dword ptr [rdi+8], 999",
        "  mov rax, qword ptr [other+8]       ; another injection's slot",
        "  mov rcx, hero                      ; the slot's address",
        "  cmp dword ptr [flag], 1",
        "  jz start                           ; within the cave: no relocation",
        "  jmp return",
        "slot hero: dq 0",
        "slot flag:                           ; its data on the lines that follow",
        "",
        "  dd 0, 0",
        "table: dq start, other",
    });
    source.sites[0].jumpTo = "start";
    const Injection i = assembled(source, 64, {"other", "hero", "flag"});
    using K = RelocationKind;
    using T = RelocationTarget;
    const std::vector<Relocation> expected = {
        {K::Rel32, 17, 21, T::Symbol, "other", 0, 8},
        {K::Abs64, 23, 0, T::Label, "hero", 0, 0},
        {K::Rel32, 41, 45, T::Return, "", 0, 0},
        {K::Abs64, 61, 0, T::Label, "start", 0, 0},
        {K::Abs64, 69, 0, T::Symbol, "other", 0, 0},
    };
    EXPECT_EQ(i.relocations, expected) << formatHexBytes(i.code);
    EXPECT_EQ(i.slots, (std::vector<DataSlot>{{"hero", 45, 8}, {"flag", 53, 4 + 4}}));
    EXPECT_EQ(i.labels, (std::vector<CaveLabel>{{"start", 0}, {"table", 61}}));
    EXPECT_EQ(i.code.size(), 77u);
    EXPECT_EQ(i.caveSize, 77u);
    EXPECT_EQ(i.alignment, 16u);
    ASSERT_EQ(i.sites.size(), 1u);
    EXPECT_EQ(formatHexBytes(i.sites[0].patch), "E9 00 00 00 00 90") << "the jump in, then nops";
    EXPECT_EQ(i.sites[0].relocations,
              (std::vector<Relocation>{{K::Rel32, 1, 5, T::Label, "start", 0, 0}}));
    EXPECT_EQ(injectionProblem(i), std::nullopt);
}

TEST(InjectionAssemblerTest, In32BitCodeALabelsAddressIsAnAbsoluteField) {
    InjectionSource source = sourceOf({
        "  mov dword ptr [hero], edi",
        "  mov eax, dword ptr [other]",
        "  push hero",
        "  jmp return",
        "slot hero: dd 0",
        "  dd hero+4",
    });
    const Injection i = assembled(source, 32, {"other"});
    using K = RelocationKind;
    using T = RelocationTarget;
    const std::vector<Relocation> expected = {
        {K::Abs32, 2, 0, T::Label, "hero", 0, 0},
        {K::Abs32, 8, 0, T::Symbol, "other", 0, 0},
        {K::Abs32, 13, 0, T::Label, "hero", 0, 0},
        {K::Rel32, 18, 22, T::Return, "", 0, 0},
        {K::Abs32, 26, 0, T::Label, "hero", 0, 4},
    };
    EXPECT_EQ(i.relocations, expected) << formatHexBytes(i.code);
    EXPECT_EQ(formatHexBytes(i.code), "89 3D 00 00 00 00 8B 05 00 00 00 00 68 00 00 00 00 E9 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(i.sites[0].relocations[0].name, kCaveStartLabel) << "no jumpTo: the cave's first byte";
    EXPECT_EQ(i.labels.front(), (CaveLabel{std::string(kCaveStartLabel), 0}));
}

// The bytes the runtime writes are the bytes the text means: the tool's
// output relocated for a place, then read back as our own jump.
TEST(InjectionAssemblerTest, RelocatedItIsTheJumpAndCaveTheTextSays) {
    const Injection i = assembled(sourceOf({"mov dword ptr [rdi+8], 999", "jmp return"}), 64);
    const auto placed = relocateInjection(i, {0x140100000, {0x140001000}}, nullptr);
    ASSERT_TRUE(std::holds_alternative<RelocatedInjection>(placed)) << std::get<std::string>(placed);
    const RelocatedInjection& bytes = std::get<RelocatedInjection>(placed);
    // jmp 0x140100000 from 0x140001000; jmp 0x140001006 from cave+12.
    EXPECT_EQ(formatHexBytes(bytes.sites[0]), "E9 FB EF 0F 00 90");
    EXPECT_EQ(formatHexBytes(bytes.cave), "C7 47 08 E7 03 00 00 E9 FA 0F F0 FF");
    const OwnPatch own = matchOwnPatch(i, 0, 0x140001000, bytes.sites[0]);
    EXPECT_TRUE(own.ours);
    EXPECT_EQ(own.cave, 0x140100000u);
}

TEST(InjectionAssemblerTest, SitesOfTheirOwnAndSeveralSites) {
    InjectionSource source = sourceOf({"a: mov eax, 1", "jmp back_a", "b: xor eax, eax", "jmp back_b"});
    source.sites[0].jumpTo = "a";
    source.sites[0].returnName = "back_a";
    source.sites.push_back(siteAt("game.exe+2000", {0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90}));
    source.sites[1].code = std::vector<std::string>{"call b", "nop"};
    source.sites[1].returnName = "back_b";
    const Injection i = assembled(source, 64);
    ASSERT_EQ(i.sites.size(), 2u);
    EXPECT_EQ(formatHexBytes(i.sites[1].patch), "E8 00 00 00 00 90 90");
    EXPECT_EQ(i.sites[1].relocations,
              (std::vector<Relocation>{{RelocationKind::Rel32, 1, 5, RelocationTarget::Label, "b", 0, 0}}));
    EXPECT_EQ(i.relocations[1], (Relocation{RelocationKind::Rel32, 13, 17, RelocationTarget::Return, "", 1, 0}));
}

// Errors name where (the cave's code, or a site's), the line and the column;
// every error of the text is reported.
TEST(InjectionAssemblerTest, RefusesWhatItCannotAssembleNamingLineAndColumn) {
    struct Case {
        uint8_t bits;
        std::string_view code;
        std::string_view expected; // "where line L column C: message part"
    };
    const Case cases[] = {
        {64, "nop | mvo eax, 1", "code line 2 column 1: unknown instruction \"mvo\""},
        {64, "mov eax, [rbx", "code line 1 column 14: expected ']'"},
        {64, "mov [rax], 5", "code line 1 column 1: say the size of the memory operand"},
        {64, "jmp nowhere", "code line 1 column 5: \"nowhere\" is not a register, a label of the code"},
        {64, "mov eax, FFh", "code line 1 column 10: \"FFh\" is not a register, a label of the code, a return point or a "
                             "symbol (a hexadecimal number starts with a digit: 0FFh)"},
        {64, "mov al, 300", "code line 1 column 1: the number does not fit the operand"},
        {64, "mov eax, 12abc", "code line 1 column 10: \"12abc\" is not a number"},
        {32, "mov r8d, 1", "code line 1 column 5: 32-bit code has no register r8d"},
        {64, "x: nop | x: nop", "code line 2 column 1: \"x\" is placed already, on line 1"},
        {64, "eax: nop", "code line 1 column 1: \"eax\" is a register or a size, not a name"},
        {64, "_cave2: nop", "code line 1 column 1: names that start with _cave are trainer-pack's own"},
        {64, "db 256", "code line 1 column 4: the value does not fit db (1 bytes)"},
        {64, "dw 1, 70000", "code line 1 column 7: the value does not fit dw"},
        {64, "dd (double)1", "code line 1 column 4: (double) fills 8 bytes: write it in dq"},
        {64, "dw x | x: nop", "code line 1 column 4: a name's address takes dd or dq"},
        {64, "align 3", "code line 1 column 7: align takes a power of two"},
        {64, "nop 2, 3", "code line 1 column 1: nop takes a count of bytes"},
        {64, "jmp 401000h", "code line 1 column 5: a jump or call goes to a label, a return point or a symbol, not to a "
                            "fixed address"},
        {64, "push x | x: nop", "code line 1 column 1: in 64-bit code a name's address goes into mov r64, name"},
        {64, "mov eax, dword ptr [x+rcx*4] | x: nop", "code line 1 column 1: the instruction cannot take this memory operand"},
        {64, "jmp short far | nop 200 | far: nop", "code line 3 column 1: a short jump before this label cannot reach it"},
        {64, "back: nop 200 | jmp short back", "code line 2 column 1: the target is out of reach of a short jump"},
        {64, "mov eax, dword [villain] | villain: nop",
         "code line 2 column 1: \"villain\" is a slot of another injection: name this label otherwise"},
        {64, "mov ecx, (float)", "code line 1 column 17: expected a decimal number after (float)"},
        {64, "db 'open", "code line 1 column 4: the text has no closing '"},
        {64, "lock", "code line 1 column 5: \"lock\" prefixes an instruction; none follows"},
        {64, "mov eax, 1 | mov ebx, 2, 3 | movv", "code line 2 column 1: the instruction does not take these operands\n"
                                                 "code line 3 column 1: unknown instruction \"movv\""},
        {64, "; nothing but a comment", "code line 0 column 0: the cave has no code"},
    };
    for (const Case& c : cases) {
        auto result = assembleInjection(sourceOf(linesOf(c.code)), c.bits, Symbols{"villain"});
        auto* errors = std::get_if<std::vector<AssemblyError>>(&result);
        if (errors == nullptr) {
            ADD_FAILURE() << c.code << ": assembled";
            continue;
        }
        const std::string got = errorsText(*errors);
        EXPECT_NE(got.find(c.expected), std::string::npos) << c.code << "\n  got: " << got;
    }
}

TEST(InjectionAssemblerTest, RefusesASiteThatCannotHoldItsPatch) {
    InjectionSource shortSite = sourceOf({"nop"});
    shortSite.sites[0].original = {0x29, 0x47, 0x08};
    InjectionSource unknownLabel = sourceOf({"nop"});
    unknownLabel.sites[0].jumpTo = "there";
    InjectionSource longCode = sourceOf({"x: nop"});
    longCode.sites[0].code = std::vector<std::string>{"jmp x", "nop 2"};
    InjectionSource labelledCode = sourceOf({"x: nop"});
    labelledCode.sites[0].code = std::vector<std::string>{"y: jmp x"};
    InjectionSource clash = sourceOf({"return: nop"});
    InjectionSource smallCave = sourceOf({"nop 8"});
    smallCave.caveSize = 4;
    const std::pair<const InjectionSource*, std::string_view> cases[] = {
        {&shortSite, "sites[0] line 0 column 0: the jump to the cave takes 5 bytes, more than the 3 original bytes"},
        {&unknownLabel, "sites[0].jumpTo line 0 column 0: \"there\" is not a register, a label of the code"},
        {&longCode, "sites[0] line 0 column 0: its code takes 7 bytes, more than the 6 original bytes"},
        {&labelledCode, "sites[0].code line 1 column 1: a site's code has no labels of its own"},
        {&clash, "sites[0].return line 0 column 0: \"return\" names something else already"},
        {&smallCave, "caveSize line 0 column 0: the cave's code takes 8 bytes"},
    };
    for (const auto& [source, expected] : cases) {
        auto result = assembleInjection(*source, 64, {});
        auto* errors = std::get_if<std::vector<AssemblyError>>(&result);
        ASSERT_NE(errors, nullptr) << expected;
        EXPECT_NE(errorsText(*errors).find(expected), std::string::npos) << expected << "\n  got: " << errorsText(*errors);
    }
}

} // namespace
