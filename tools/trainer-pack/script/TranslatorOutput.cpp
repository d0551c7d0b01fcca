#include "trainer-pack/script/Translator.h"

#include "trainer-pack/script/ScriptNumbers.h"
#include "trainer-pack/table/TableText.h"

#include <algorithm>
#include <set>

namespace script_translation {

void Translator::classifyRegistered(TranslatedScript& out) {
    for (const auto& [lower, spelling] : registered_) {
        if (sharedGlobals_.contains(lower)) {
            continue;
        }
        if (const Allocation* allocation = allocationOf(lower)) {
            out.slots[lower] = allocation->name;
        } else if (placed_.contains(lower)) {
            out.slots[lower] = declared_.contains(lower) ? declared_.at(lower) : placed_.at(lower);
        } else if (scans_.contains(lower)) {
            out.places[lower] = scans_.at(lower);
        } else {
            fail("it registers " + spelling + ", which it never places");
        }
    }
    slots_ = out.slots;
}

StatementContext Translator::statementContext(bool cave) {
    StatementContext c;
    c.bits = context_.bits;
    c.cave = cave;
    c.names = [this](std::string_view lower) -> std::optional<std::string> { return nameOf(lower); };
    c.known = &known_;
    c.place = [this](const std::string& text, size_t line) { return place(text, line); };
    c.describeUnknown = [this](const std::string& word) { return unknownName(word); };
    return c;
}

std::optional<std::string> Translator::nameOf(std::string_view lower) {
    const std::string key(lower);
    if (const Allocation* allocation = allocationOf(key)) {
        return allocation->name;
    }
    if (declared_.contains(key)) {
        return declared_.at(key);
    }
    if (placed_.contains(key)) {
        return placed_.at(key);
    }
    if (const auto it = returns_.find(key); it != returns_.end()) {
        return it->second;
    }
    if (context_.otherSlots != nullptr && context_.otherSlots->contains(key) && !slots_.contains(key)) {
        foreignUsed_[key] = context_.otherSlots->at(key);
        return context_.otherSlots->at(key);
    }
    return std::nullopt;
}

std::string Translator::unknownName(const std::string& word) const {
    const std::string lower = lowered(word);
    if (scans_.contains(lower) || word.find('.') != std::string::npos ||
        (context_.tableSymbols != nullptr && context_.tableSymbols->contains(lower))) {
        return "names " + word + ", a place of the game: a cave names only its own labels, its return points "
                                 "and the slots of the table's scripts";
    }
    return "names " + word + ", which is no label of the script, no register and no symbol a script registers";
}

void Translator::patches(TranslatedScript& out) {
    for (const SiteCode& site : sites_) {
        std::vector<std::string> code;
        for (const Item& item : site.items) {
            if (!item.label) {
                code.push_back(translateStatement(item.text, item.line, statementContext(false)));
            }
        }
        if (code.empty()) {
            continue;
        }
        auto bytes = assembleStatements(code, context_.bits, nullptr);
        if (const auto* problem = std::get_if<std::string>(&bytes)) {
            fail("its patch at " + oneLine(site.placeText, 60) + " (" + atLine(site.line) +
                 ") is not one a trainer writes: " + *problem);
        }
        auto& patch = std::get<std::vector<uint8_t>>(bytes);
        if (!patch.empty()) { // nop 0 writes nothing
            out.patches.push_back({site.address, patch, original(site, patch.size())});
        }
    }
    if (out.patches.empty() && out.places.empty()) {
        fail("it writes nothing into the game");
    }
}

void Translator::injection(TranslatedScript& out) {
    // Each site's return point: the label after its patch, or a name of our own.
    std::set<std::string> taken;
    for (const auto& [lower, name] : declared_) {
        taken.insert(lower);
    }
    for (const Allocation& a : allocations_) {
        taken.insert(lowered(a.name));
    }
    std::vector<std::string> returnNames;
    for (const SiteCode& site : sites_) {
        std::string name;
        bool statementSeen = false;
        for (size_t i = site.items.size(); i-- > 0;) {
            const Item& item = site.items[i];
            if (!item.label) {
                statementSeen = true;
            } else if (statementSeen) {
                fail("it places the label " + item.text + " inside its patch at " + oneLine(site.placeText, 60) +
                     " (" + atLine(item.line) + ")");
            } else if (!name.empty()) {
                fail("it places two labels after its patch at " + oneLine(site.placeText, 60) + " (" +
                     atLine(item.line) + ")");
            } else {
                name = item.text;
            }
        }
        if (name.empty()) {
            name = "return";
            for (int n = 2; taken.contains(lowered(name)) || returns_.contains(lowered(name)); ++n) {
                name = "return" + std::to_string(n);
            }
        }
        returns_[lowered(name)] = name;
        returnNames.push_back(name);
    }
    for (size_t i = 0; i < sites_.size(); ++i) {
        if (auto site = injectionSite(sites_[i], returnNames[i])) {
            out.sites.push_back(std::move(*site));
        }
    }
    if (out.sites.empty()) {
        fail("it allocates memory but patches no place of the game");
    }
    cave(out);
}

std::optional<ScriptSite> Translator::injectionSite(const SiteCode& site, const std::string& returnName) {
    std::vector<const Item*> statements;
    for (const Item& item : site.items) {
        if (!item.label) {
            statements.push_back(&item);
        }
    }
    if (statements.empty()) {
        return std::nullopt;
    }
    ScriptSite out;
    out.address = site.address;
    out.returnName = returnName;
    out.line = site.line;
    // The usual patch: a jump into the cave, then nops up to the original's length.
    const ScriptWords jump = firstWord(statements[0]->text);
    size_t nops = 0;
    bool onlyNops = true;
    for (size_t i = 1; i < statements.size() && onlyNops; ++i) {
        const auto count = nopCount(statements[i]->text);
        onlyNops = count.has_value();
        nops += count.value_or(0);
    }
    const auto target = jump.first == "jmp" ? nameOf(lowered(jump.rest)) : std::nullopt;
    size_t length = 0;
    if (target && onlyNops && !returns_.contains(lowered(*target)) && !foreignUsed_.contains(lowered(*target))) {
        out.jumpTo = *target;
        length = kJumpBytes + nops;
    } else {
        std::vector<std::string> code;
        for (const Item* item : statements) {
            code.push_back(translateStatement(item->text, item->line, statementContext(false)));
        }
        auto bytes = assembleStatements(code, context_.bits, [](std::string_view) { return true; });
        if (const auto* problem = std::get_if<std::string>(&bytes)) {
            fail("its patch at " + oneLine(site.placeText, 60) + " (" + atLine(site.line) +
                 ") is not one a trainer writes: " + *problem);
        }
        length = std::get<std::vector<uint8_t>>(bytes).size();
        if (length == 0) {
            return std::nullopt; // nothing written there
        }
        out.code = std::move(code);
    }
    out.original = original(site, length);
    return out;
}

std::vector<uint8_t> Translator::original(const SiteCode& site, size_t length) const {
    if (known_.disagree(site.address, length)) {
        fail("the bytes it writes back at " + oneLine(site.placeText, 60) + " (" + atLine(site.line) +
             ") are not the ones its scan or assert( ) finds there");
    }
    auto bytes = known_.get(site.address, length);
    if (!bytes) {
        fail("the " + std::to_string(length) + " bytes it patches at " + oneLine(site.placeText, 60) + " (" +
             atLine(site.line) +
             ") are not known: its [DISABLE] section writes none back there, and no scan or assert( ) gives them");
    }
    return std::move(*bytes);
}

void Translator::cave(TranslatedScript& out) {
    bool first = true;
    for (const Allocation& a : allocations_) {
        const auto add = [&](std::string text, size_t line) {
            out.cave.push_back(std::move(text));
            out.caveLines.push_back(line);
        };
        if (!first) {
            add("align 16", a.line);
        }
        first = false;
        const auto labelLine = [&](const std::string& name) {
            return (slots_.contains(lowered(name)) ? "slot " : "") + name + ":";
        };
        add(labelLine(a.name), a.line);
        if (a.items.empty()) {
            for (const std::string& zeros : zeroLines(a.sizeBytes)) {
                add(zeros, a.line);
            }
            continue;
        }
        for (const Item& item : a.items) {
            add(item.label ? labelLine(item.text) : translateStatement(item.text, item.line, statementContext(true)),
                item.line);
        }
    }
}

} // namespace script_translation
