#include "trainer-pack/import/TableScripts.h"

#include "trainer-pack/assembly/InjectionAssembler.h"
#include "trainer-pack/import/ScriptReading.h"
#include "trainer-pack/script/ScriptCommands.h"
#include "trainer-pack/script/ScriptNumbers.h"
#include "trainer-pack/script/ScriptText.h"
#include "trainer-pack/table/TableAddress.h"
#include "trainer-pack/table/TableText.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

namespace {

bool isScript(const TableEntry& entry) {
    return entry.script && lowered(entry.variableType.value_or("")) == "auto assembler script";
}

void patchModules(const AddressExpression& at, std::vector<std::string>& out) {
    for (const AddressTerm& t : at.terms) {
        if (t.kind == AddressTerm::Kind::Module) {
            out.push_back(t.module);
        }
        patchModules(AddressExpression{t.inner}, out);
    }
}

// Why an injection that build would assemble from the translation does not assemble, or none.
std::optional<std::string> assemblyProblem(const TranslatedScript& script, uint8_t bits,
                                           const std::set<std::string, std::less<>>& symbols) {
    auto assembled = assembleInjection(injectionSourceOf(script), bits, symbols);
    const auto* errors = std::get_if<std::vector<AssemblyError>>(&assembled);
    if (errors == nullptr || errors->empty()) {
        return std::nullopt;
    }
    const AssemblyError& e = errors->front();
    std::string where;
    if (e.where == "code" && e.line > 0 && e.line <= script.caveLines.size()) {
        where = " (line " + std::to_string(script.caveLines[e.line - 1]) + ": " + oneLine(script.cave[e.line - 1], 60) + ")";
    } else if (e.where.starts_with("sites[")) {
        const size_t site = std::stoul(e.where.substr(6));
        if (site < script.sites.size()) {
            where = " (the patch of line " + std::to_string(script.sites[site].line) + ")";
        }
    }
    return "its code does not assemble" + where + ": " + e.message;
}

// Whether the code of another carried script names one of `slots`.
bool usedByOthers(const std::map<size_t, ScriptOutcome>& outcomes, size_t self,
                  const std::map<std::string, std::string>& slots) {
    return std::ranges::any_of(outcomes, [&](const auto& other) {
        return other.first != self && other.second.script &&
               std::ranges::any_of(other.second.script->foreign,
                                   [&](const auto& name) { return slots.contains(name.first); });
    });
}

} // namespace

TableScripts translateTableScripts(const CheatTable& table, const std::map<std::string, std::string>& symbols,
                                   std::optional<uint8_t> bits) {
    TableScripts out;
    std::vector<size_t> scripts;
    for (size_t i = 0; i < table.entries.size(); ++i) {
        if (isScript(table.entries[i])) {
            scripts.push_back(i);
            const std::string statements = statementsOf(*table.entries[i].script);
            out.wideScripts += namesWideRegisters(statements) ? 1 : 0;
            out.narrowScripts += holdsNarrowCode(statements) ? 1 : 0;
            scanModules(*table.entries[i].script, out.modules);
        }
    }
    // A stray rsp in a 32-bit table's script is no sign against a whole table of push eax.
    out.source = bits                                    ? ArchitectureSource::Given
                 : out.wideScripts > out.narrowScripts ? ArchitectureSource::WideRegister
                 : out.wideScripts > 0                   ? ArchitectureSource::NarrowCode
                 : namesHighAddress(table)               ? ArchitectureSource::HighAddress
                                                         : ArchitectureSource::Guessed;
    out.bits = bits.value_or(
        out.source == ArchitectureSource::Guessed || out.source == ArchitectureSource::NarrowCode ? 32 : 64);

    // First without the others' slots, to learn them; then with them.
    std::map<std::string, std::string> slots;
    std::map<std::string, size_t> owners;
    std::map<size_t, std::map<std::string, std::string>> placesOf; // by entry: what each registers of the game
    for (const size_t i : scripts) {
        ScriptContext context{out.bits, &symbols, nullptr};
        auto first = translateScript(*table.entries[i].script, context);
        placesOf[i] = registeredScans(*table.entries[i].script, symbols);
        if (const auto* script = std::get_if<TranslatedScript>(&first)) {
            for (const auto& [lower, spelling] : script->slots) {
                if (owners.emplace(lower, i).second) {
                    slots.emplace(lower, spelling);
                }
            }
            for (const auto& [lower, at] : script->places) {
                placesOf[i][lower] = formatAddressExpression(at); // its patterns kept findable
            }
        }
    }
    for (const size_t i : scripts) {
        std::map<std::string, std::string> others;
        for (const auto& [lower, spelling] : slots) {
            if (owners.at(lower) != i) {
                others.emplace(lower, spelling);
            }
        }
        std::map<std::string, std::string> otherPlaces;
        for (const auto& [entry, places] : placesOf) {
            if (entry != i) {
                otherPlaces.insert(places.begin(), places.end());
            }
        }
        ScriptContext context{out.bits, &symbols, &others, &otherPlaces};
        auto translated = translateScript(*table.entries[i].script, context);
        ScriptOutcome& outcome = out.outcomes[i];
        if (auto* script = std::get_if<TranslatedScript>(&translated)) {
            for (const auto& [lower, spelling] : script->slots) {
                // A slot the first translation did not give (it failed then, for want of another's slot) is new.
                const auto [owner, added] = owners.emplace(lower, i);
                if (added) {
                    slots.emplace(lower, spelling);
                } else if (owner->second != i) {
                    outcome.why = "it registers " + spelling + ", which " + entryLabel(table.entries[owner->second]) +
                                  " registers too";
                }
            }
            if (outcome.why.empty()) {
                outcome.script = std::move(*script);
            }
        } else {
            outcome.why = std::get<std::string>(translated);
        }
    }

    // Assembled as build will: what does not assemble is left out, and so is
    // what names the slots of what is left out, until nothing changes.
    for (bool changed = true; changed;) {
        changed = false;
        std::map<std::string, size_t> carried;
        for (const auto& [i, outcome] : out.outcomes) {
            if (outcome.script) {
                for (const auto& [lower, spelling] : outcome.script->slots) {
                    carried.emplace(lower, i);
                }
            }
        }
        for (auto& [i, outcome] : out.outcomes) {
            if (!outcome.script) {
                continue;
            }
            for (const auto& [lower, spelling] : outcome.script->foreign) {
                if (!carried.contains(lower)) {
                    const auto owner = owners.find(lower);
                    outcome.why = "its code names " + spelling + ", which " +
                                  (owner == owners.end() ? std::string("no script carried registers")
                                                         : entryLabel(table.entries[owner->second]) +
                                                               " registers, and that entry is left out");
                    break;
                }
            }
            if (outcome.why.empty() && outcome.script->sites.empty() && outcome.script->patches.empty() &&
                !outcome.script->cave.empty() && !usedByOthers(out.outcomes, i, outcome.script->slots)) {
                // Rows on memory that nothing carried fills or reads would only show the trainer's own bytes.
                outcome.why = "it only allocates memory, and no script carried has code that uses it (what fills or "
                              "reads it is not carried)";
            }
            if (outcome.why.empty() && !outcome.script->cave.empty()) {
                std::set<std::string, std::less<>> trainerSymbols;
                for (const auto& [lower, owner] : carried) {
                    if (owner != i) {
                        trainerSymbols.insert(slots.at(lower));
                    }
                }
                if (auto problem = assemblyProblem(*outcome.script, out.bits, trainerSymbols)) {
                    outcome.why = std::move(*problem);
                }
            }
            if (!outcome.why.empty()) {
                outcome.script.reset();
                changed = true;
            }
        }
    }

    for (const auto& [i, outcome] : out.outcomes) {
        if (outcome.script) {
            for (const auto& [lower, spelling] : outcome.script->slots) {
                out.slots.emplace(lower, spelling);
            }
            for (const auto& [lower, at] : outcome.script->places) {
                out.places.emplace(lower, formatAddressExpression(at));
            }
            for (const ScriptSite& site : outcome.script->sites) {
                patchModules(site.address, out.modules);
            }
            for (const ScriptPatch& patch : outcome.script->patches) {
                patchModules(patch.address, out.modules);
            }
        }
    }
    for (const auto& [i, outcome] : out.outcomes) {
        for (const auto& [lower, text] : outcome.script ? std::map<std::string, std::string>{} : placesOf[i]) {
            if (!out.slots.contains(lower)) {
                out.places.emplace(lower, text);
            }
        }
    }
    for (const auto& [i, outcome] : out.outcomes) {
        if (outcome.script) {
            continue;
        }
        for (const auto& [lower, spelling] : registeredNames(*table.entries[i].script)) {
            if (!out.slots.contains(lower) && !out.places.contains(lower)) {
                out.missing.emplace(lower, "which " + entryLabel(table.entries[i]) +
                                               " registers, and that entry is left out: " + outcome.why);
            }
        }
    }
    return out;
}

InjectionSource injectionSourceOf(const TranslatedScript& script) {
    InjectionSource source;
    source.code = script.cave;
    source.caveSize = script.caveSize;
    for (const ScriptSite& site : script.sites) {
        InjectionSiteSource s;
        s.address = site.address;
        s.addressText = formatAddressExpression(site.address);
        s.original = site.original;
        s.jumpTo = site.jumpTo;
        s.code = site.code;
        s.returnName = site.returnName;
        source.sites.push_back(std::move(s));
    }
    return source;
}
