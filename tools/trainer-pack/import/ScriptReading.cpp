#include "trainer-pack/import/ScriptReading.h"

#include "trainer-pack/script/ScriptCommands.h"
#include "trainer-pack/script/ScriptText.h"
#include "trainer-pack/table/TableAddress.h"
#include "trainer-pack/table/TableText.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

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

// The places a script's scans give that it registers, read without translating
// it: what a script that is left out still tells the table's entries, since
// the trainer then never patches the bytes its patterns hold.
std::map<std::string, std::string> registeredScans(const std::string& script,
                                                   const std::map<std::string, std::string>& symbols) {
    std::map<std::string, std::string> scans;
    std::map<std::string, std::string> defines;
    std::set<std::string> registered;
    const auto sections = splitScript(script);
    const auto* split = std::get_if<ScriptSections>(&sections);
    for (const ScriptLine& line : split != nullptr ? split->enable : std::vector<ScriptLine>{}) {
        const auto c = scriptCommand(line.text);
        if (c && c->name == "registersymbol") {
            for (const std::string& name : c->args) {
                registered.insert(lowered(name));
            }
        }
        if (c && c->name == "define" && c->args.size() >= 2 && isScriptName(c->args[0])) {
            defines[lowered(c->args[0])] = c->args[1];
        }
        const bool module = c && c->name == "aobscanmodule";
        if (!c || (!module && c->name != "aobscan") || c->args.size() != (module ? 3u : 2u)) {
            continue;
        }
        std::string name = module ? c->args[1] : std::string(kWholeProcess);
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
            name = name.substr(1, name.size() - 2);
        }
        const auto pattern = patternText(c->args[module ? 2 : 1]);
        const auto parsed = parseAddressExpression("aob(\"" + name + "\", " + pattern.value_or("") + ")");
        if (pattern && isScriptName(c->args[0]) && std::holds_alternative<AddressExpression>(parsed)) {
            scans.emplace(lowered(c->args[0]), formatAddressExpression(std::get<AddressExpression>(parsed)));
        }
    }
    // A name that define( ) gives an address, registered, is that place too.
    for (const auto& [lower, text] : defines) {
        const auto at = tableAddress({text, {}, nullptr, &symbols});
        if (const auto* expression = std::get_if<AddressExpression>(&at); expression && !scans.contains(lower)) {
            scans.emplace(lower, formatAddressExpression(*expression));
        }
    }
    std::erase_if(scans, [&](const auto& scan) { return !registered.contains(scan.first); });
    return scans;
}

namespace {

// Whether `text` holds a number of more than 32 bits standing alone (not part
// of a name): an address only a 64-bit game has.
bool holdsHighNumber(std::string_view text) {
    const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; };
    for (size_t i = 0; i < text.size();) {
        if (!word(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && word(text[end])) {
            ++end;
        }
        std::string_view run = text.substr(i, end - i);
        if (run.size() > 2 && run[0] == '0' && (run[1] | 0x20) == 'x') {
            run.remove_prefix(2);
        }
        while (run.size() > 1 && run.front() == '0') {
            run.remove_prefix(1);
        }
        if (run.size() > 8 && std::ranges::all_of(run, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            return true;
        }
        i = end;
    }
    return false;
}

} // namespace

// Whether the table's entries or symbols name an address above 4 GiB.
bool namesHighAddress(const CheatTable& table) {
    return std::ranges::any_of(table.entries, [](const TableEntry& e) { return holdsHighNumber(e.address.value_or("")); }) ||
           std::ranges::any_of(table.symbols, [](const auto& symbol) { return holdsHighNumber(symbol.second); });
}

