#include "trainer-pack/script/Translator.h"

#include "trainer-pack/table/TableAddress.h"
#include "trainer-pack/table/TableText.h"

#include <algorithm>

// The places a script names, and what its [DISABLE] section writes back there.

namespace script_translation {

void Translator::disableLine(const ScriptLine& line) {
    const std::string text = defined(line);
    if (const auto c = scriptCommand(text); c && c->name != "readmem" && c->name != "reassemble") {
        if (c->name == "define" || c->name == "aobscanmodule" || c->name == "aobscan") {
            enableCommand(*c, line.line);
        } else if (c->name != "label" && c->name != "registersymbol" && c->name != "assert" && c->name != "alloc" &&
                   c->name != "globalalloc" && std::ranges::find(kIgnored, c->name) == std::end(kIgnored)) {
            fail("it uses " + c->name + "( ) (" + atLine(line.line) + "), which a trainer does not carry");
        }
        return;
    }
    std::string statementText = text;
    if (const auto p = scriptPlace(text)) {
        endRestore();
        const std::string lower = lowered(p->place);
        if (const auto label = siteLabels_.find(lower); label != siteLabels_.end() && label->second.statementsBefore == 0) {
            restoring_ = true; // a label at the start of a site: the site's bytes
            restoreAt_ = sites_[label->second.site].address;
        } else if (allocationOf(lower) == nullptr && !isLabel(p->place)) {
            auto at = placeOrNone(p->place);
            restoring_ = at.has_value();
            restoreAt_ = at.value_or(AddressExpression{});
        }
        statementText = p->rest;
    }
    if (!restoring_ || statementText.empty()) {
        return;
    }
    // Written back from a copy of the game's bytes that an allocation keeps: the runtime keeps its own.
    if (const auto c = scriptCommand(statementText); c && c->name == "readmem" && !c->args.empty() &&
                                                     allocationOf(lowered(c->args[0])) != nullptr) {
        restoredFromCopies_.push_back(restoreAt_);
        restoreGood_ = false;
        return;
    }
    // What is written back: db bytes, or the original instructions as text.
    auto bytes = standaloneBytes(statementText, context_.bits);
    if (!bytes) {
        restoreGood_ = false;
        return;
    }
    restoreBytes_.insert(restoreBytes_.end(), bytes->begin(), bytes->end());
    restoreAssembled_ = restoreAssembled_ || firstWord(statementText).first != "db";
}

void Translator::endRestore() {
    if (restoring_ && restoreGood_ && !restoreBytes_.empty() && restoreAssembled_) {
        assembledRestores_.emplace_back(restoreAt_, restoreBytes_);
    } else if (restoring_ && restoreGood_ && !restoreBytes_.empty()) {
        known_.add(restoreAt_, restoreBytes_);
    }
    restoring_ = false;
    restoreGood_ = true;
    restoreAssembled_ = false;
    restoreBytes_.clear();
}

std::optional<AddressExpression> Translator::placeOrNone(const std::string& text) const {
    Names symbols = context_.tableSymbols != nullptr ? *context_.tableSymbols : Names{};
    if (context_.otherPlaces != nullptr) {
        symbols.insert(context_.otherPlaces->begin(), context_.otherPlaces->end());
    }
    for (const auto& [lower, expression] : scans_) {
        symbols[lower] = formatAddressExpression(expression);
    }
    Names slots = context_.otherSlots != nullptr ? *context_.otherSlots : Names{};
    for (const auto& [lower, spelling] : declared_) {
        slots.erase(lower); // a label of its own, not another script's slot
    }
    auto result = tableAddress({text, {}, nullptr, &symbols, &slots});
    if (auto* expression = std::get_if<AddressExpression>(&result)) {
        noteForeign(expression->terms);
        return std::move(*expression);
    }
    lastPlaceProblem_ = std::get<std::string>(result);
    return std::nullopt;
}

void Translator::noteForeign(const std::vector<AddressTerm>& terms) const {
    for (const AddressTerm& t : terms) {
        if (t.kind == AddressTerm::Kind::Symbol) {
            foreignUsed_[lowered(t.symbol)] = t.symbol;
        }
        noteForeign(t.inner);
    }
}

AddressExpression Translator::place(const std::string& text, size_t line) const {
    auto at = placeOrNone(text);
    if (!at) {
        fail("its place " + oneLine(text, 60) + " (" + atLine(line) + ") is not one a trainer finds: " +
             lastPlaceProblem_);
    }
    return std::move(*at);
}

Allocation* Translator::allocationOf(const std::string& lower) {
    const auto it = std::ranges::find_if(allocations_, [&](const Allocation& a) { return lowered(a.name) == lower; });
    return it == allocations_.end() ? nullptr : &*it;
}

} // namespace script_translation
