#pragma once

#include "trainer-pack/description/DescriptionFields.h"
#include "trainer-pack/assembly/InjectionAssembler.h"
#include "model/Injection.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

// An Injection entry's "injection" object in a description:
//
//   "injection": {
//     "sites": [{"address": "aob(game.exe, 8B 47 08 ?? ?? ?? ??)+3", "original": "29 47 08 8B 47 0C",
//                "jumpTo": "start", "return": "return", "code": ["jmp start", "nop"]}],
//     "code": ["start:", "  mov dword ptr [rdi+8], 999", "  jmp return", "slot hero: dq 0"],
//     "caveSize": 256
//   }
//
// "code" is the cave's assembly text, a list of lines or one text with line
// breaks. A site's "jumpTo", "return" and "code" may be left out: its patch
// then jumps to the cave's first byte, and the cave calls its return point
// `return`; with several sites each names its own. Every problem goes into the
// reader's errors, naming the entry and the line and column of the text.

using SymbolSet = std::set<std::string, std::less<>>;

// The assembled injection of one entry, or none after reporting why.
[[nodiscard]] std::optional<Injection> readInjection(FieldReader& reader, const std::string& where,
                                                     const DescriptionJson& value, uint8_t bits,
                                                     const SymbolSet& symbols);

// A place found by a pattern (aob(...) and an offset): the pattern's fixed
// bytes over the place must be its original bytes, and had better be none at
// all, since a trainer started again while the patch is in looks for the place
// by them (a warning). Field `field` of entry `where` holds the place.
void checkSitePattern(FieldReader& reader, const std::string& where, const std::string& field,
                      const AddressExpression& address, const std::vector<uint8_t>& original);

// A site's place as the expression its patch goes to, and that expression's
// text: a fixed address becomes an expression of one number.
void siteAddressOf(EntryPlace place, AddressExpression& address, std::string& text);

// The slots an entry's "injection" declares, before anything is assembled:
// what the trainer's other entries may name.
[[nodiscard]] std::vector<std::string> slotsOfEntry(const DescriptionJson& entry);

// The lines of a "code" value: a list of texts, or one text with line breaks; none otherwise.
[[nodiscard]] std::optional<std::vector<std::string>> codeLines(const DescriptionJson& value);
