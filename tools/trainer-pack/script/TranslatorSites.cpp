#include "trainer-pack/script/Translator.h"

#include "trainer-pack/script/ScriptNumbers.h"
#include "trainer-pack/table/TableText.h"

#include <algorithm>
#include <set>

namespace script_translation {

namespace {

// `at` moved on by `offset` bytes: its last number grows, or a number is added.
AddressExpression advanced(AddressExpression at, uint64_t offset) {
    if (offset == 0) {
        return at;
    }
    if (!at.terms.empty() && at.terms.back().kind == AddressTerm::Kind::Number && !at.terms.back().negative) {
        at.terms.back().number += offset;
        return at;
    }
    AddressTerm number;
    number.kind = AddressTerm::Kind::Number;
    number.number = offset;
    at.terms.push_back(number);
    return at;
}

std::string hexText(uint64_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return "0x" + text;
}

} // namespace

void Translator::measureSites() {
    siteLengths_.assign(sites_.size(), 0);
    std::vector<std::vector<uint64_t>> ends(sites_.size()); // each site's length after each statement
    for (size_t i = 0; i < sites_.size(); ++i) {
        const bool labelled =
            std::ranges::any_of(siteLabels_, [&](const auto& entry) { return entry.second.site == i; });
        if (!labelled) {
            continue; // its patch's length is found as it is made
        }
        uint64_t length = 0;
        for (const Item& item : sites_[i].items) {
            if (item.label) {
                continue;
            }
            const std::string text = translateStatement(item.text, item.line, statementContext(false));
            auto bytes = assembleStatements({text}, context_.bits, [](std::string_view) { return true; });
            if (const auto* problem = std::get_if<std::string>(&bytes)) {
                fail("its patch at " + oneLine(sites_[i].placeText, 60) + " (" + atLine(sites_[i].line) +
                     ") is not one a trainer writes: " + *problem);
            }
            length += std::get<std::vector<uint8_t>>(bytes).size();
            ends[i].push_back(length);
        }
        siteLengths_[i] = length;
    }
    for (auto& [lower, label] : siteLabels_) {
        label.offset = label.statementsBefore == 0 ? 0 : ends[label.site][label.statementsBefore - 1];
    }
}

AddressExpression Translator::siteLabelPlace(const SiteLabel& label) const {
    return advanced(sites_[label.site].address, label.offset);
}

bool Translator::isSave(const Allocation& a) const {
    return !a.items.empty() && std::ranges::all_of(a.items, [](const Item& item) {
        const auto c = item.label ? std::nullopt : scriptCommand(item.text);
        return item.label || (c && c->name == "readmem");
    });
}

bool Translator::savesOnly() const {
    return !restoredFromCopies_.empty() && std::ranges::all_of(allocations_, [&](const Allocation& a) { return isSave(a); });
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
        if (patch.empty()) {
            continue; // nop 0 writes nothing
        }
        const bool copied = std::ranges::find(restoredFromCopies_, site.address) != restoredFromCopies_.end();
        if (copied && !known_.get(site.address, patch.size())) {
            out.patches.push_back({site.address, patch, {}}); // the runtime keeps what it finds, as the script does
        } else {
            out.patches.push_back({site.address, patch, original(site, patch.size())});
        }
    }
    if (out.patches.empty() && out.places.empty()) {
        fail("it writes nothing into the game");
    }
}

void Translator::injection(TranslatedScript& out) {
    // Each site's return point: the first label after its patch, or a name of our own.
    std::set<std::string> taken;
    for (const auto& [lower, name] : declared_) {
        taken.insert(lower);
    }
    for (const Allocation& a : allocations_) {
        taken.insert(lowered(a.name));
    }
    std::vector<std::string>& returnNames = returnNames_;
    for (size_t s = 0; s < sites_.size(); ++s) {
        const SiteCode& site = sites_[s];
        const auto statements =
            static_cast<size_t>(std::ranges::count_if(site.items, [](const Item& item) { return !item.label; }));
        std::string name;
        for (const Item& item : site.items) {
            if (item.label && siteLabels_.at(lowered(item.text)).statementsBefore == statements && statements > 0) {
                name = item.text;
                break;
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
    // The other labels in a patch: the return point, less the bytes that follow them.
    aliasesMade_ = true;
    for (const auto& [lower, label] : siteLabels_) {
        const std::string& returnName = returnNames[label.site];
        if (lower == lowered(returnName) || siteLengths_[label.site] == 0) {
            continue; // a site that patches nothing is no return point: its labels are places alone
        }
        const uint64_t before = siteLengths_[label.site] - label.offset;
        aliases_[lower] = before == 0 ? returnName : returnName + "-" + hexText(before);
    }
    std::ranges::fill(siteLengths_, 0); // from here on: the sites' patches as they are made
    for (size_t i = 0; i < sites_.size(); ++i) {
        if (auto site = injectionSite(i)) {
            out.sites.push_back(std::move(*site));
        }
    }
    if (out.sites.empty() && out.slots.empty()) {
        fail("it allocates memory but patches no place of the game, and registers none of it");
    }
    cave(out); // without sites: memory that other scripts' code and the entries use by its symbols
}
std::optional<ScriptSite> Translator::injectionSite(size_t index) {
    const SiteCode& site = sites_[index];
    const std::string& returnName = returnNames_[index];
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
    if (target && onlyNops && !returns_.contains(lowered(*target)) && !foreignUsed_.contains(lowered(*target)) &&
        !aliases_.contains(lowered(jump.rest))) {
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
    siteLengths_[index] = length;
    return out;
}

std::optional<std::string> Translator::gamePlace(const PlaceParts& at) const {
    for (size_t i = 0; i < sites_.size(); ++i) {
        const PlaceParts site = placeParts(sites_[i].address);
        if (i >= siteLengths_.size() || siteLengths_[i] == 0 || site.base != at.base) {
            continue;
        }
        const auto distance = static_cast<int64_t>(at.offset - (site.offset + siteLengths_[i]));
        if (distance == 0) {
            return returnNames_[i];
        }
        const uint64_t size = distance < 0 ? 0 - static_cast<uint64_t>(distance) : static_cast<uint64_t>(distance);
        return returnNames_[i] + (distance < 0 ? "-" : "+") + hexText(size);
    }
    return std::nullopt;
}

std::vector<std::pair<AddressExpression, CopiedInstruction>> Translator::patchedInstructions() const {
    std::vector<std::pair<AddressExpression, CopiedInstruction>> found;
    for (size_t i = 0; i < sites_.size(); ++i) {
        const uint64_t length = i < siteLengths_.size() ? siteLengths_[i] : 0;
        for (uint64_t offset = 0; offset < length;) {
            const AddressExpression at = advanced(sites_[i].address, offset);
            const auto bytes = known_.from(at, static_cast<size_t>(length - offset));
            auto copy = copiedInstruction(bytes, context_.bits);
            if (const auto* instruction = std::get_if<CopiedInstruction>(&copy)) {
                offset += instruction->length;
                if (instruction->relative) {
                    found.emplace_back(at, *instruction);
                }
            } else {
                break;
            }
        }
    }
    return found;
}

std::vector<uint8_t> Translator::original(const SiteCode& site, size_t length) const {
    if (known_.disagree(site.address, length)) {
        fail("the bytes it writes back at " + oneLine(site.placeText, 60) + " (" + atLine(site.line) +
             ") are not the ones its scan or assert( ) finds there");
    }
    auto bytes = known_.get(site.address, length);
    if (!bytes && std::ranges::find(restoredFromCopies_, site.address) != restoredFromCopies_.end()) {
        fail("the " + std::to_string(length) + " bytes it patches at " + oneLine(site.placeText, 60) + " (" +
             atLine(site.line) + ") are not known: it writes back a copy it takes of them in the game, which a "
                                 "cave of code cannot carry");
    }
    if (!bytes) {
        fail("the " + std::to_string(length) + " bytes it patches at " + oneLine(site.placeText, 60) + " (" +
             atLine(site.line) +
             ") are not known: its [DISABLE] section writes none back there, and no scan or assert( ) gives them");
    }
    return std::move(*bytes);
}

} // namespace script_translation
