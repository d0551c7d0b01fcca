#pragma once

// What a table's scripts tell without being translated: the statements the
// architecture is guessed from, the modules their scans name, the places they
// register, an address above 4 GiB.

#include "trainer-pack/table/CheatTable.h"

#include <map>
#include <string>
#include <vector>

// The statements of a script, joined (none for one the translator refuses to split).
[[nodiscard]] std::string statementsOf(const std::string& script);
// The modules that a script's aobscanmodule( )s name, added to `out`.
void scanModules(const std::string& script, std::vector<std::string>& out);
// The places a script registers from its scans and from define( )s of an
// address (`symbols`: the table's own), lower-case name -> address text.
[[nodiscard]] std::map<std::string, std::string> registeredScans(const std::string& script,
                                                                 const std::map<std::string, std::string>& symbols);
// Whether the table's entries or symbols name an address above 4 GiB.
[[nodiscard]] bool namesHighAddress(const CheatTable& table);
