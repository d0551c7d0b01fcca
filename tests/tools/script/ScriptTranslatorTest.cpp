#include "trainer-pack/script/ScriptCommands.h"
#include "trainer-pack/script/ScriptNumbers.h"
#include "trainer-pack/script/ScriptText.h"
#include "trainer-pack/script/ScriptTranslator.h"
#include "model/HexBytes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(ScriptNumbersTest, NumbersBecomeTheAssemblyTextsAndNamesKeepTheirSpelling) {
    const std::map<std::string, std::string> names = {{"beef", "Beef"}, {"heroptr", "heroPtr"}};
    const auto known = [&](std::string_view lower) -> std::optional<std::string> {
        const auto it = names.find(std::string(lower));
        return it == names.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    const struct {
        const char* script;
        const char* text;
        const char* unknown;
    } cases[] = {
        {"[rcx+08],#250", "[rcx+0x08],250", ""},
        {"eax,$100", "eax,0x100", ""},
        {"[rbp-8],ff", "[rbp-0x8],0xff", ""},
        {"dword ptr [rsi+1C],(float)2.5", "dword ptr [rsi+0x1C],(float)2.5", ""},
        {"(double)-1e3", "(double)-1e3", ""},
        {"[HEROPTR+10],ah", "[heroPtr+0x10],ah", ""},
        {"beef", "Beef", ""},                    // a label, though it reads as a number
        {"eax,0FFh", "eax,0FFh", ""},            // hexadecimal in both
        {"eax,0x1F", "eax,0x1F", ""},
        {"st(1)", "st(0x1)", ""},
        {"eax,fs:[30]", "eax,fs:[0x30]", ""},
        {"[rax+rcx*4+10]", "[rax+rcx*0x4+0x10]", ""},
        {"'a:b', 0", "'a:b', 0x0", ""},
        {"game.exe+10", "game.exe+0x10", "game.exe"},
        {"GetTickCount", "GetTickCount", "GetTickCount"},
    };
    for (const auto& c : cases) {
        const ConvertedOperands out = convertOperands(c.script, known);
        EXPECT_EQ(out.text, c.text) << c.script;
        EXPECT_EQ(out.unknown.empty() ? std::string() : out.unknown.front(), c.unknown) << c.script;
    }
    EXPECT_EQ(scriptNumber("10"), 16u);
    EXPECT_EQ(scriptNumber("#10"), 10u);
    EXPECT_EQ(scriptNumber("10", true), 10u);
    EXPECT_EQ(scriptNumber("$10", true), 16u);
    EXPECT_EQ(scriptNumber("0x10", true), 16u);
    EXPECT_EQ(scriptNumber("1g"), std::nullopt);
    EXPECT_TRUE(namesWideRegisters("mov [x],rcx"));
    EXPECT_TRUE(namesWideRegisters("mov r8d,1"));
    EXPECT_FALSE(namesWideRegisters("mov [x],ecx\nmov ax,bx"));
}

std::string sections(std::string_view script) {
    const auto split = splitScript(script);
    if (const auto* why = std::get_if<std::string>(&split)) {
        return "refused: " + *why;
    }
    std::string out;
    for (const auto& [name, lines] : {std::pair{"E", &std::get<ScriptSections>(split).enable},
                                      std::pair{"D", &std::get<ScriptSections>(split).disable}}) {
        for (const ScriptLine& line : *lines) {
            out += std::string(name) + std::to_string(line.line) + ":" + line.text + "|";
        }
    }
    return out;
}

TEST(ScriptTextTest, SectionsLinesAndComments) {
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"define(a,1)\n[ENABLE]\nnop // one\n[DISABLE]\n  db 90  \n", "E1:define(a,1)|E3:nop|D1:define(a,1)|D5:db 90|"},
        {"nop\nnop 2", "E1:nop|E2:nop 2|"}, // no markers: all of it switches the cheat on
        {"[enable]\nmov eax,1 { a comment\nover lines } mov ebx,2\n/* more */ ret", "E2:mov eax,1|E3:mov ebx,2|E4:ret|"},
        {"[ENABLE]\ndb 'a//b',0 // comment", "E2:db 'a//b',0|"},
        {"{$strict}\n[ENABLE]\n{$asm}\nnop", "E4:nop|"},
        {"[ENABLE]\n{$lua}\nprint(1)", "refused: it holds Lua code ({$lua}, line 2), which a trainer does not carry"},
        {"[ENABLE]\n{$c}\nint x;", "refused: it holds code of another language ({$c}, line 2), which a trainer does not carry"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sections(c.script), c.expected) << c.script;
    }
}

// The translation in a line: the cave, each site or patch, the slots and places.
std::string translated(std::string_view script, uint8_t bits = 64) {
    const std::map<std::string, std::string> symbols = {{"base", "game.exe+1000"}};
    const std::map<std::string, std::string> others = {{"sharedflag", "sharedFlag"}};
    const auto result = translateScript(script, {bits, &symbols, &others});
    if (const auto* why = std::get_if<std::string>(&result)) {
        return "left out: " + *why;
    }
    const TranslatedScript& t = std::get<TranslatedScript>(result);
    std::string out;
    for (const std::string& line : t.cave) {
        out += line + "; ";
    }
    for (const ScriptSite& s : t.sites) {
        out += "| site " + formatAddressExpression(s.address) + " [" + formatHexBytes(s.original) + "] " +
               (s.jumpTo ? "jmp " + *s.jumpTo : "code " + std::to_string(s.code->size())) + " return " + s.returnName;
    }
    for (const ScriptPatch& p : t.patches) {
        out += "| patch " + formatAddressExpression(p.address) + " " + formatHexBytes(p.bytes) + " [" +
               formatHexBytes(p.original) + "]";
    }
    for (const auto& [lower, spelling] : t.slots) {
        out += "| slot " + spelling;
    }
    for (const auto& [lower, at] : t.places) {
        out += "| place " + lower + " " + formatAddressExpression(at);
    }
    for (const auto& [lower, spelling] : t.foreign) {
        out += "| uses " + spelling;
    }
    return out;
}

TEST(ScriptTranslatorTest, TheSubsetTranslated) {
    const struct {
        const char* what;
        const char* script;
        const char* expected;
    } cases[] = {
        {"two sites of one cave, each with its return point",
         "[ENABLE]\nalloc(m,$40,base)\nlabel(r1)\nlabel(r2)\nlabel(a)\nlabel(b)\nm:\na:\n jmp r1\nb:\n jmp r2\n"
         "base:\n jmp a\nr1:\nbase+10:\n jmp b\n nop\nr2:\n[DISABLE]\nbase:\n db 1 2 3 4 5\nbase+10:\n db 6 7 8 9 A B\n",
         "m:; a:; jmp r1; b:; jmp r2; | site game.exe+1000 [01 02 03 04 05] jmp a return r1"
         "| site game.exe+1010 [06 07 08 09 0A 0B] jmp b return r2"},
        {"a site without a return label gets one; a site's own code",
         "[ENABLE]\nalloc(m,8)\nm:\n ret\nbase:\n call m\n nop\n[DISABLE]\nbase:\n db 1 2 3 4 5 6\n",
         "m:; ret; | site game.exe+1000 [01 02 03 04 05 06] code 2 return return"},
        {"a far jump's nops: the original's length decides",
         "[ENABLE]\nalloc(m,8)\nlabel(back)\nm:\n jmp back\nbase:\n jmp m\n nop 9\nback:\n[DISABLE]\nbase:\n"
         " db 0 1 2 3 4 5 6 7 8 9 A B C D\n",
         "m:; jmp back; | site game.exe+1000 [00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D] jmp m return back"},
        {"the slot of another script, and 32-bit lines only in 32-bit code",
         "[ENABLE]\nalloc(m,8)\nm:\n[32-bit]\n inc [sharedflag]\n[/32-bit]\n[64-bit]\n inc dword ptr [sharedflag]\n"
         "[/64-bit]\n ret\nbase:\n jmp m\n[DISABLE]\nbase:\n db 1 2 3 4 5\n",
         "m:; inc dword ptr [sharedFlag]; ret; | site game.exe+1000 [01 02 03 04 05] jmp m return return| uses sharedFlag"},
        {"a pattern keeps its fixed bytes when ?? would leave fewer than five",
         "[ENABLE]\naobscanmodule(p,game.exe,11 22 33 44 55 66 77)\np+2:\n db 90 90 90\n[DISABLE]\np+2:\n db 33 44 55\n",
         "| patch aob(game.exe, 11 22 33 44 55 66 77)+2 90 90 90 [33 44 55]"},
        {"a pattern gets ?? for the bytes the patch replaces, and its registered place too",
         "[ENABLE]\naobscanmodule(p,game.exe,11 22 33 44 55 66 77 88)\nregistersymbol(p)\np+2:\n db 90\n[DISABLE]\n",
         "| patch aob(game.exe, 11 22 ?? 44 55 66 77 88)+2 90 [33]| place p aob(game.exe, 11 22 ?? 44 55 66 77 88)"},
        {"a shared allocation another script makes",
         "[ENABLE]\nglobalalloc(sharedflag,4)\nalloc(m,8)\nm:\n mov [sharedflag],1\n ret\nbase:\n jmp m\n[DISABLE]\n"
         "base:\n db 1 2 3 4 5\n",
         "m:; mov dword ptr [sharedFlag],0x1; ret; | site game.exe+1000 [01 02 03 04 05] jmp m return return| uses sharedFlag"},
        {"a memory operand of unsaid size that a number goes into is four bytes",
         "[ENABLE]\nalloc(m,8)\nm:\n mov [ebx+4AC],#1000\n cmp [ebx],0\n mov [ebx],eax\n inc [ebx]\n ret\n"
         "base:\n jmp m\n[DISABLE]\nbase:\n db 1 2 3 4 5\n",
         "m:; mov dword ptr [ebx+0x4AC],1000; cmp dword ptr [ebx],0x0; mov [ebx],eax; inc [ebx]; ret; "
         "| site game.exe+1000 [01 02 03 04 05] jmp m return return"},
        {"original instructions as text fill only what the scan does not tell: the game may encode them otherwise",
         "[ENABLE]\naobscanmodule(p,game.exe,48 8B C3 90 90 C3)\np:\n db 90 90 90\n[DISABLE]\np:\n mov rax,rbx\n",
         "| patch aob(game.exe, 48 8B C3 90 90 C3) 90 90 90 [48 8B C3]"},
        {"reassemble copies an instruction that does the same anywhere",
         "[ENABLE]\naobscanmodule(p,game.exe,48 89 5C 24 08 C3)\nalloc(m,8)\nm:\n reassemble(p)\n ret\np:\n jmp m\n",
         "m:; db 0x48, 0x89, 0x5C, 0x24, 0x08; ret; | site aob(game.exe, 48 89 5C 24 08 C3) [48 89 5C 24 08] jmp m "
         "return return"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(translated(c.script), c.expected) << c.what;
    }
}

TEST(ScriptTranslatorTest, WhatIsLeftOutSaysWhy) {
    const struct {
        const char* script;
        const char* why;
    } cases[] = {
        {"[ENABLE]\nregistersymbol(x)\n[DISABLE]\n", "it registers x, which it never places"},
        {"[ENABLE]\nalloc(m,8)\nm:\n ret\n", "it allocates memory but patches no place of the game"},
        {"[ENABLE]\nnop\n", "it has code before any place it goes to (line 2)"},
        {"[ENABLE]\nalloc(m,8)\nalloc(M,8)\n", "it allocates M twice (line 3)"},
        {"[ENABLE]\nalloc(m,20000)\n", "the size of m on line 2 is no number of bytes up to 64 KB"},
        {"[ENABLE]\nbase:\n db 90\nbase:\n db 90\n", "it writes at base twice (line 2 and line 4)"},
        {"[ENABLE]\nbase:\n jmp somewhere\n[DISABLE]\nbase:\n db 1 2 3 4 5\n",
         "its code names somewhere, which is no label of the script, no register and no symbol a script registers"},
        {"[ENABLE]\nalloc(m,8)\nlabel(r)\nlabel(q)\nm:\n ret\nbase:\n jmp m\nr:\nq:\n",
         "it places two labels after its patch at base (line 9)"},
        {"[ENABLE]\nalloc(m,8)\nm:\n readmem(base+10,4)\nbase:\n jmp m\n[DISABLE]\nbase:\n db 1 2 3 4 5\n",
         "the bytes readmem( ) copies on line 4 are not known"},
        {"[ENABLE]\naobscanmodule(p,game.exe,E8 00 00 00 00)\nalloc(m,8)\nm:\n reassemble(p)\np:\n jmp m\n",
         "reassemble( ) on line 5 cannot copy the instruction at p: its instruction (call) jumps relative to where it lies"},
        {"[ENABLE]\nloadbinary(x,y)\n", "it uses loadbinary( ) (line 2), which a trainer does not carry"},
        {"[ENABLE]\nalloc(m,8)\nm:\n mov eax,[game.exe+10]\nbase:\n jmp m\n[DISABLE]\nbase:\n db 1 2 3 4 5\n",
         "its code names game.exe, a place of the game"},
    };
    for (const auto& c : cases) {
        const std::string result = translated(c.script);
        EXPECT_TRUE(result.starts_with("left out: ")) << c.script << "\n" << result;
        EXPECT_NE(result.find(c.why), std::string::npos) << c.script << "\n" << result;
    }
    EXPECT_EQ(registeredNames("[ENABLE]\nregistersymbol(a, B)\nglobalalloc(c,4)\n{$lua}"),
              (std::map<std::string, std::string>{{"a", "a"}, {"b", "B"}, {"c", "c"}}));
}

} // namespace
