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

// How the importer knows the game's architecture.
enum class ArchitectureSource : uint8_t {
    Given,        // --architecture
    WideRegister, // a script names a 64-bit register
    HighAddress,  // the table names an address above 4 GiB
    NarrowCode,   // more scripts push or pop 32-bit registers (push eax, pushad) than name 64-bit ones
    Guessed,      // nothing tells: 32-bit, for the scripts' code assembles so
};

struct TableScripts {
    uint8_t bits = 32;                           // the game's architecture
    ArchitectureSource source = ArchitectureSource::Guessed;
    size_t wideScripts = 0;                      // scripts that name a 64-bit register
    size_t narrowScripts = 0;                    // scripts whose code only 32-bit code has (push eax, pushad)
    std::map<size_t, ScriptOutcome> outcomes;    // by entry index, every script entry
    std::map<std::string, std::string> slots;    // the carried scripts' slots: lower-case name -> spelling
    std::map<std::string, std::string> places;   // their places: lower-case name -> address text
    std::map<std::string, std::string> missing;  // names only left-out scripts register -> why they cannot be used
    std::vector<std::string> modules;            // the modules every script's scans and patches name, once each time
};

// `symbols`: the table's user-defined symbols that scripts may use (lower-case
// name -> address text). `bits`, when given, is the game's architecture;
// otherwise it is told by the scripts' registers or the table's addresses, or guessed.
[[nodiscard]] TableScripts translateTableScripts(const CheatTable& table,
                                                 const std::map<std::string, std::string>& symbols,
                                                 std::optional<uint8_t> bits = std::nullopt);

// What build's assembler takes for a translated script: its cave's text and
// each site, the site's address written as an expression.
[[nodiscard]] InjectionSource injectionSourceOf(const TranslatedScript& script);
