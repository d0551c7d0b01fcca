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
    if (t.caveSize) {
        out += "| cave of " + std::to_string(*t.caveSize) + " bytes";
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
         "[ENABLE]\nalloc(m,8)\nm:\n mov [ebx+4AC],#1000\n cmp [ebx],0\n mov [ebx],eax\n inc [ebx]\n fld [rcx+14]\n"
         " push [rbx+8]\n mov [rax],#-1\n mov rsi,[rsi+3*8]\n ret\nbase:\n jmp m\n[DISABLE]\nbase:\n db 1 2 3 4 5\n",
         "m:; mov dword ptr [ebx+0x4AC],1000; cmp dword ptr [ebx],0x0; mov [ebx],eax; inc dword ptr [ebx]; "
         "fld dword ptr [rcx+0x14]; push qword ptr [rbx+0x8]; mov dword ptr [rax],-1; mov rsi,[rsi+0x18]; ret; "
         "| site game.exe+1000 [01 02 03 04 05] jmp m return return"},
        {"original instructions as text fill only what the scan does not tell: the game may encode them otherwise",
         "[ENABLE]\naobscanmodule(p,game.exe,48 8B C3 90 90 C3)\np:\n db 90 90 90\n[DISABLE]\np:\n mov rax,rbx\n",
         "| patch aob(game.exe, 48 8B C3 90 90 C3) 90 90 90 [48 8B C3]"},
        {"half-byte wildcards stay in the pattern, and tell no original byte",
         "[ENABLE]\naobscanmodule(p,game.exe,4? 8B 0? 11 22 33 44 55)\np+1:\n db 90 90\n[DISABLE]\np+1:\n db 8B 05\n",
         "| patch aob(game.exe, 4? ?? ?? 11 22 33 44 55)+1 90 90 [8B 05]"},
        {"@f and @b name the next and the last label of any kind",
         "[ENABLE]\nalloc(m,$40,base)\nlabel(end)\nlabel(other)\nm:\n test eax,eax\n jz @f\n dec eax\nend:\n jmp return\n"
         "other:\n jmp @b\n"
         "base:\n jmp m\nreturn:\n[DISABLE]\nbase:\n db 1 2 3 4 5\n",
         "m:; test eax,eax; jz end; dec eax; end:; jmp return; other:; jmp other; "
         "| site game.exe+1000 [01 02 03 04 05] jmp m return return"},
        {"anonymous labels: @f the next @@, @b the last one, each a name no line uses",
         "[ENABLE]\nalloc(m,$40,base)\nlabel(anon_1)\nm:\n test eax,eax\n je short @f\n@@: dec eax\n jne @B\n@@:\n jmp @F\n"
         "@@:\n jmp return\nbase:\n jmp m\nreturn:\n[DISABLE]\nbase:\n db 1 2 3 4 5\n",
         "m:; test eax,eax; je short anon_2; anon_2:; dec eax; jne anon_2; anon_3:; jmp anon_4; anon_4:; jmp return; "
         "| site game.exe+1000 [01 02 03 04 05] jmp m return return"},
        {"a label at the start of a patch and one inside it: places of the game, and the return point less what follows",
         "[ENABLE]\nalloc(m,$40,base)\nlabel(start)\nlabel(inside)\nlabel(back)\nregistersymbol(start)\n"
         "registersymbol(inside)\nm:\n mov eax,[start+2]\n jmp inside\nbase:\nstart:\n jmp m\ninside:\n nop 2\nback:\n"
         "[DISABLE]\nstart:\n db 1 2 3 4 5 6 7\n",
         "m:; mov eax,[back-0x7+0x2]; jmp back-0x2; | site game.exe+1000 [01 02 03 04 05 06 07] jmp m return back"
         "| place inside game.exe+1005| place start game.exe+1000"},
        {"two labels after a patch name one return point",
         "[ENABLE]\nalloc(m,8)\nlabel(r)\nlabel(q)\nm:\n jmp q\nbase:\n jmp m\nr:\nq:\n[DISABLE]\nbase:\n db 1 2 3 4 5\n",
         "m:; jmp r; | site game.exe+1000 [01 02 03 04 05] jmp m return r"},
        {"a label at a place with no patch registers that place",
         "[ENABLE]\naobscanmodule(p,game.exe,11 22 33 44 55)\nlabel(here)\nregistersymbol(here)\np+3:\nhere:\n",
         "| place here aob(game.exe, 11 22 33 44 55)+3"},
        {"a place before any other that is another script's slot: data written there",
         "[ENABLE]\nsharedFlag:\n db 1\n[DISABLE]\nsharedFlag:\n db 0\n", "| patch sharedFlag 01 [00]| uses sharedFlag"},
        {"a place through a pointer",
         "[ENABLE]\n[sharedflag]+10:\n db 1\nlabel(p)\nregistersymbol(p)\n[sharedflag]+8:\np:\n[DISABLE]\n"
         "[sharedflag]+10:\n db 0\n",
         "| patch [sharedFlag]+10 01 [00]| place p [sharedFlag]+8| uses sharedFlag"},
        {"a relative jump copied to the cave goes where it went: the return point and the distance",
         "[ENABLE]\naobscanmodule(p,game.exe,E8 00 00 00 00)\nalloc(m,8)\nm:\n reassemble(p)\np:\n jmp m\n",
         "m:; call return; | site aob(game.exe, E8 00 00 00 00) [E8 00 00 00 00] jmp m return return"},
        {"a place of the game in the module of a site is named from its return point",
         "[ENABLE]\nalloc(m,8)\nm:\n mov eax,[game.exe+10]\n call \"game.exe\"+1008\nbase:\n jmp m\n[DISABLE]\n"
         "base:\n db 1 2 3 4 5\n",
         "m:; mov eax,[return-0xFF5]; call return+0x3; | site game.exe+1000 [01 02 03 04 05] jmp m return return"},
        {"the patched instructions that the cave writes out as the scanner shows them are copied from their bytes",
         "[ENABLE]\naobscanmodule(p,game.exe,85 C0 74 05 8B 05 10 00 00 00 C3 90)\nalloc(m,$40,p)\nm:\n test eax,eax\n"
         " jz game.exe+1234\n mov eax,[game.exe+5678]\n jmp return\np:\n jmp m\n nop 5\nreturn:\n",
         "m:; test eax,eax; je return-0x1; mov eax, dword ptr [return+0x10]; jmp return; "
         "| site aob(game.exe, 85 C0 74 05 8B 05 10 00 00 00 C3 90) [85 C0 74 05 8B 05 10 00 00 00] jmp m return return"},
        {"a label that ends its allocation names the room the allocation asked for, which the cave's size gives",
         "[ENABLE]\nalloc(m,$100)\nalloc(flag,4)\nlabel(keep)\nregistersymbol(keep)\nm:\n mov [keep],rcx\n jmp return\n"
         "keep:\ndb\nbase:\n jmp m\nreturn:\n[DISABLE]\nbase:\n db 1 2 3 4 5\n",
         "flag:; db 0, 0, 0, 0; align 16; m:; mov [keep],rcx; jmp return; slot keep:; "
         "| site game.exe+1000 [01 02 03 04 05] jmp m return return| slot keep| cave of 292 bytes"},
        {"texts, typed whole numbers and the scripts' names of low bytes in an instruction",
         "[ENABLE]\nalloc(m,8)\nm:\n cmp dword ptr [rax],'Play'\n mov dword ptr [rax],(int)100\n mov r8l,1\n ret\n"
         "base:\n jmp m\n[DISABLE]\nbase:\n db 1 2 3 4 5\n",
         "m:; cmp dword ptr [rax],0x79616C50; mov dword ptr [rax],100; mov r8b,0x1; ret; "
         "| site game.exe+1000 [01 02 03 04 05] jmp m return return"},
        {"a patch whose script keeps a copy of the bytes and writes it back: the runtime keeps them itself",
         "[ENABLE]\naobscanmodule(p,game.exe,72 ?? 8B 45 10 89 46)\nalloc(saved,8,p)\nregistersymbol(saved)\nsaved:\n"
         " readmem(p,2)\np:\n db 90 90\n[DISABLE]\np:\n readmem(saved,2)\n",
         "| patch aob(game.exe, 72 ?? 8B 45 10 89 46) 90 90 []"},
        {"a name that define( ) gives an address, registered, is that place",
         "[ENABLE]\ndefine(spot,game.exe+1234)\nregistersymbol(spot)\nalloc(m,8)\nm:\n ret\nspot:\n jmp m\n[DISABLE]\n"
         "spot:\n db 1 2 3 4 5\n",
         "m:; ret; | site game.exe+1234 [01 02 03 04 05] jmp m return return| place spot game.exe+1234"},
        {"memory alone, registered for other scripts' code and the entries, with no site",
         "[ENABLE]\nalloc(opts,16)\nlabel(factor)\nregistersymbol(factor)\nopts:\n dd 1\nfactor:\n dd #3\n[DISABLE]\n"
         "unregistersymbol(factor)\ndealloc(opts)\n",
         "opts:; dd 0x1; slot factor:; dd 3; | slot factor| cave of 38 bytes"},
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
        {"[ENABLE]\nalloc(m,8)\nm:\n ret\n", "it allocates memory but patches no place of the game, and registers none of it"},
        {"[ENABLE]\nnop\n", "it has code before any place it goes to (line 2)"},
        {"[ENABLE]\nalloc(m,8)\nalloc(M,8)\n", "it allocates M twice (line 3)"},
        {"[ENABLE]\nalloc(m,200000)\n", "the size of m on line 2 is no number of bytes up to 1 MB"},
        {"[ENABLE]\nbase:\n db 90\nbase:\n db 90\n", "it writes at base twice (line 2 and line 4)"},
        {"[ENABLE]\nbase:\n jmp somewhere\n[DISABLE]\nbase:\n db 1 2 3 4 5\n",
         "its code names somewhere, which is no label of the script, no register and no symbol a script registers"},
        {"[ENABLE]\nalloc(m,8)\nlabel(n)\nm:\n jmp n\nbase:\n jmp m\nbase+10:\nn:\n[DISABLE]\nbase:\n db 1 2 3 4 5\n",
         "its code names n, a place of the game"},
        {"[ENABLE]\nalloc(m,8)\nm:\n readmem(base+10,4)\nbase:\n jmp m\n[DISABLE]\nbase:\n db 1 2 3 4 5\n",
         "the bytes readmem( ) copies on line 4 are not known"},
        {"[ENABLE]\naobscanmodule(p,game.exe,E3 05 00 00 00)\nalloc(m,8)\nm:\n reassemble(p)\np:\n jmp m\n",
         "reassemble( ) on line 5 cannot copy the instruction at p: its instruction (jrcxz) jumps only a short way"},
        {"[ENABLE]\naobscanmodule(p,game.exe,E8 00 00 00 00)\naobscanmodule(q,game.exe,EB 10)\nalloc(m,8)\nm:\n"
         " reassemble(q)\np:\n jmp m\n",
         "reassemble( ) of q (line 6) goes to a place of the game apart from the script's patches"},
        {"[ENABLE]\nloadbinary(x,y)\n", "it uses loadbinary( ) (line 2), which a trainer does not carry"},
        {"[ENABLE]\naobscanmodule(p,game.exe,72 ?? 8B 45 10 89 46)\nalloc(saved,8,p)\nsaved:\n readmem(p,2)\n ret\n"
         "p:\n db 90 90\n[DISABLE]\np:\n readmem(saved,2)\n",
         "the 2 bytes it patches at p (line 7) are not known: it writes back a copy it takes of them in the game"},
        {"[ENABLE]\nalloc(m,8)\nm:\n jmp @f\nbase:\n jmp m\n", "its @f on line 4 has no label after it"},
        {"[ENABLE]\nalloc(m,8)\n jmp @b\nm:\n", "its @b on line 3 has no label before it"},
        {"[ENABLE]\naobscanmodule(p,game.exe,4? 8B 0? 11 22 33 44 55)\np+2:\n db 90\n",
         "the 1 bytes it patches at p+2 (line 3) are not known"},
        {"[ENABLE]\nalloc(m,8)\nm:\n mov eax,[other.dll+10]\nbase:\n jmp m\n[DISABLE]\nbase:\n db 1 2 3 4 5\n",
         "its code names other.dll, a place of the game"},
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
