#pragma once

#include "trainer-pack/table/CheatTable.h"
#include "trainer-pack/assembly/InjectionAssembler.h"
#include "trainer-pack/script/ScriptTranslator.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A table's assembler scripts translated together (ScriptTranslator.h): each
// is carried or left out, and what the carried ones register is what the
// table's entries may use.
//
// The scripts name each other's slots, so they are translated twice: once to
// learn every script's slots, then with them. Every injection is then
// assembled as build will assemble it; one that does not assemble is left out
// with the assembler's reason, and so is every script that names its slots,
// until what remains assembles.
struct ScriptOutcome {
    std::optional<TranslatedScript> script; // carried
    std::string why;                        // or why not (a phrase that follows "left out: ")
};

struct TableScripts {
    uint8_t bits = 32;                           // the game's architecture, as guessed
    bool wideRegisters = false;                  // guessed from a 64-bit register a script names
    std::map<size_t, ScriptOutcome> outcomes;    // by entry index, every script entry
    std::map<std::string, std::string> slots;    // the carried scripts' slots: lower-case name -> spelling
    std::map<std::string, std::string> places;   // their places: lower-case name -> address text
    std::map<std::string, std::string> missing;  // names only left-out scripts register -> why they cannot be used
    std::vector<std::string> modules;            // the modules every script's scans and patches name, once each time
};

// `symbols`: the table's user-defined symbols that scripts may use (lower-case name -> address text).
[[nodiscard]] TableScripts translateTableScripts(const CheatTable& table,
                                                 const std::map<std::string, std::string>& symbols);

// What build's assembler takes for a translated script: its cave's text and
// each site, the site's address written as an expression.
[[nodiscard]] InjectionSource injectionSourceOf(const TranslatedScript& script);
