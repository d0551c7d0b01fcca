#include "trainer-pack/import/TableScripts.h"

#include "trainer-pack/assembly/InjectionAssembler.h"
#include "trainer-pack/script/ScriptCommands.h"
#include "trainer-pack/script/ScriptNumbers.h"
#include "trainer-pack/script/ScriptText.h"
#include "trainer-pack/table/TableText.h"

#include <set>

namespace {

bool isScript(const TableEntry& entry) {
    return entry.script && lowered(entry.variableType.value_or("")) == "auto assembler script";
}

// The statements of every script, joined: what the architecture is guessed from.
std::string statementsOf(const std::string& script) {
    const auto sections = splitScript(script);
    std::string text;
    if (const auto* split = std::get_if<ScriptSections>(&sections)) {
        for (const auto* part : {&split->enable, &split->disable}) {
            for (const ScriptLine& line : *part) {
                text += line.text + "\n";
            }
        }
    }
    return text;
}

// The modules that a script's aobscanmodule( )s name, read without translating it.
void scanModules(const std::string& script, std::vector<std::string>& out) {
    const auto sections = splitScript(script);
    if (const auto* split = std::get_if<ScriptSections>(&sections)) {
        for (const ScriptLine& line : split->enable) {
            const auto c = scriptCommand(line.text);
            if (c && c->name == "aobscanmodule" && c->args.size() >= 2) {
                std::string module = c->args[1];
                if (module.size() >= 2 && module.front() == '"' && module.back() == '"') {
                    module = module.substr(1, module.size() - 2);
                }
                out.push_back(std::move(module));
            }
        }
    }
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

} // namespace

TableScripts translateTableScripts(const CheatTable& table, const std::map<std::string, std::string>& symbols) {
    TableScripts out;
    std::vector<size_t> scripts;
    for (size_t i = 0; i < table.entries.size(); ++i) {
        if (isScript(table.entries[i])) {
            scripts.push_back(i);
            out.wideRegisters = out.wideRegisters || namesWideRegisters(statementsOf(*table.entries[i].script));
            scanModules(*table.entries[i].script, out.modules);
        }
    }
    out.bits = out.wideRegisters ? 64 : 32;

    // First without the others' slots, to learn them; then with them.
    std::map<std::string, std::string> slots;
    std::map<std::string, size_t> owners;
    for (const size_t i : scripts) {
        ScriptContext context{out.bits, &symbols, nullptr};
        auto first = translateScript(*table.entries[i].script, context);
        if (const auto* script = std::get_if<TranslatedScript>(&first)) {
            for (const auto& [lower, spelling] : script->slots) {
                if (owners.emplace(lower, i).second) {
                    slots.emplace(lower, spelling);
                }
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
        ScriptContext context{out.bits, &symbols, &others};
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
            if (outcome.why.empty() && !outcome.script->sites.empty()) {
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
