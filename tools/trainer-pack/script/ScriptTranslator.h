#pragma once

#include "model/AddressExpression.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A cheat table's assembler script as a trainer's injection, or as byte
// patches: the common subset of the scripts that tables hold.
//
//   [ENABLE]
//   aobscanmodule(hurt, game.exe, B8 48 55 52 54 83 69 08 02)   a place found by its bytes in a module
//   aobscan(name, 48 8B ?? 05)                                  ... anywhere in the process: aob(*, ...)
//   alloc(newmem, $100, hurt)     globalalloc(flag, 4)          the cave (every allocation is a part of it)
//   label(return)  registersymbol(heroptr)  define(bytes, 83 69 08 02)  assert(hurt+5, bytes)
//   newmem:                                                     the cave's code: labels, instructions,
//     mov [heroptr], rcx                                        db/dw/dd/dq, nop N, align N,
//     jmp return                                                readmem(place, size), reassemble(place)
//   heroptr: dq 0                                               a registered label: a slot, a symbol
//   hurt+5:                                                     a site: its patch
//     jmp newmem
//     nop 2
//   return:                                                     the site's return point
//   [DISABLE]
//   hurt+5: db 83 69 08 02 8B 41 08                             the site's original bytes
//   unregistersymbol(heroptr)  dealloc(newmem)
//
// Numbers are the script language's (hexadecimal unless #), rewritten for the
// assembly text (ScriptNumbers.h). A site's original bytes come from the
// [DISABLE] section's bytes written back there, from an assert( ), or from
// the fixed bytes of the pattern that found it; a pattern whose bytes the
// patches replace gets ?? for them when at least kPatternFixedBytes fixed
// bytes remain, so that a trainer started again while the patch is in still
// finds its place. A script without an allocation is byte patches (a Swap,
// or a swap group). Registered symbols are the cave's slots (a label, or an
// allocation), or places of the game (a scan's result), which the table's
// entries may use in their addresses.
//
// Anything else (Lua, createthread, loadlibrary, a label inside a patch, code
// that names the game's places, ...) is refused with a phrase that names the
// construct and its line.

// A pattern keeps at least this many fixed bytes when the bytes it shares with a patch become ??.
inline constexpr size_t kPatternFixedBytes = 5;

struct ScriptSite {
    AddressExpression address;
    std::vector<uint8_t> original;
    std::optional<std::string> jumpTo;            // the patch is a jump to this cave label, then nops
    std::optional<std::vector<std::string>> code; // or this code, assembled at the site
    std::string returnName;                       // what the cave calls the site's return point
    size_t line = 0;
};

struct ScriptPatch {
    AddressExpression address;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> original;
};

struct TranslatedScript {
    std::vector<std::string> cave;   // the cave's assembly text; empty for byte patches
    std::vector<size_t> caveLines;   // the script's line of each line of `cave`
    std::vector<ScriptSite> sites;   // with a cave
    std::vector<ScriptPatch> patches; // without one
    std::map<std::string, AddressExpression> places; // registered places of the game, by lower-case name
    std::map<std::string, std::string> slots;         // registered slots of the cave: lower-case name -> spelling
    std::map<std::string, std::string> foreign;       // other scripts' slots its code names, the same way
};

struct ScriptContext {
    uint8_t bits = 64; // of the game's code
    // The table's user-defined symbols that a script may use as places: lower-case name -> address text.
    const std::map<std::string, std::string>* tableSymbols = nullptr;
    // The slots that the table's other scripts register: lower-case name -> spelling.
    const std::map<std::string, std::string>* otherSlots = nullptr;
};

// The translation, or why the script is left out (a phrase that follows "left out: ").
[[nodiscard]] std::variant<TranslatedScript, std::string> translateScript(std::string_view script,
                                                                          const ScriptContext& context);
