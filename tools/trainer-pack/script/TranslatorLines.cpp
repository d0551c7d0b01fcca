#include "trainer-pack/script/Translator.h"

#include "trainer-pack/script/ScriptNumbers.h"
#include "trainer-pack/table/TableAddress.h"
#include "trainer-pack/table/TableArithmetic.h"
#include "trainer-pack/table/TableText.h"

#include <algorithm>
#include <cctype>

namespace script_translation {

bool Translator::forThisArchitecture(const ScriptLine& line) {
    const std::string lower = lowered(line.text);
    if (lower == "[32-bit]" || lower == "[64-bit]") {
        skipping_ = (lower == "[64-bit]") != (context_.bits == 64);
        return false;
    }
    if (lower == "[/32-bit]" || lower == "[/64-bit]") {
        skipping_ = false;
        return false;
    }
    return !skipping_;
}

std::string Translator::defined(const ScriptLine& line) {
    std::string text = line.text;
    for (int pass = 0; pass < 8 && !defines_.empty(); ++pass) {
        std::string next;
        bool changed = false;
        for (size_t i = 0; i < text.size();) {
            if (!std::isalpha(static_cast<unsigned char>(text[i])) && text[i] != '_') {
                next += text[i++];
                continue;
            }
            size_t end = i;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
                ++end;
            }
            const auto it = defines_.find(lowered(std::string_view(text).substr(i, end - i)));
            if (it != defines_.end() && (i == 0 || text[i - 1] != '.')) {
                next += it->second;
                changed = true;
            } else {
                next.append(text, i, end - i);
            }
            i = end;
        }
        text = std::move(next);
        if (text.size() > 4096) {
            fail("its define( )s make " + atLine(line.line) + " longer than 4096 characters");
        }
        if (!changed) {
            break;
        }
    }
    return text;
}

void Translator::enableLine(const ScriptLine& line) {
    const std::string text = defined(line);
    if (const auto command = scriptCommand(text); command && command->name != "readmem" && command->name != "reassemble") {
        enableCommand(*command, line.line);
        return;
    }
    if (const auto place = scriptPlace(text)) {
        enablePlace(place->place, line.line);
        if (!place->rest.empty()) {
            statement(place->rest, line.line);
        }
        return;
    }
    statement(text, line.line);
}

void Translator::enableCommand(const ScriptCommand& c, size_t line) {
    const auto needs = [&](size_t count) {
        if (c.args.size() < count || std::ranges::any_of(c.args, [](const std::string& a) { return a.empty(); })) {
            fail(c.name + "( ) on " + atLine(line) + " needs " + std::to_string(count) + " arguments");
        }
    };
    if (c.name == "aobscanmodule" || c.name == "aobscan") {
        const bool module = c.name == "aobscanmodule";
        needs(module ? 3 : 2);
        scan(c.args[0], module ? c.args[1] : std::string(kWholeProcess), c.args[module ? 2 : 1], line);
    } else if (c.name == "alloc" || c.name == "globalalloc") {
        needs(2);
        allocate(c.args[0], c.args[1], c.name == "globalalloc", line);
    } else if (c.name == "label") {
        for (const std::string& name : c.args) {
            declared_.emplace(lowered(name), name);
        }
    } else if (c.name == "registersymbol") {
        for (const std::string& name : c.args) {
            registered_.emplace(lowered(name), name);
        }
    } else if (c.name == "define") {
        needs(2);
        std::string value = c.args[1];
        for (size_t i = 2; i < c.args.size(); ++i) {
            value += "," + c.args[i];
        }
        defines_[lowered(c.args[0])] = value;
    } else if (c.name == "assert") {
        needs(2);
        const auto bytes = patternText(c.args[1]);
        auto parsed = parseAddressExpression("aob(a.dll, " + bytes.value_or("") + ")");
        if (!bytes || !std::holds_alternative<AddressExpression>(parsed)) {
            fail("the bytes of assert( ) on " + atLine(line) + " are not bytes");
        }
        asserted_.emplace_back(place(c.args[0], line), std::get<AddressExpression>(parsed).terms[0].pattern);
    } else if (std::ranges::find(kIgnored, c.name) == std::end(kIgnored)) {
        fail("it uses " + c.name + "( ) (" + atLine(line) + "), which a trainer does not carry");
    }
}

void Translator::scan(const std::string& name, std::string module, const std::string& bytes, size_t line) {
    if (!isScriptName(name)) {
        fail("the scan on " + atLine(line) + " names its result \"" + oneLine(name, 40) + "\", which is no name");
    }
    const auto pattern = patternText(bytes);
    if (!pattern) {
        fail("the pattern of the scan on " + atLine(line) +
             " holds something that is no byte or ?? (a half-byte wildcard, say)");
    }
    if (module.size() >= 2 && module.front() == '"' && module.back() == '"') {
        module = module.substr(1, module.size() - 2);
    }
    if (lowered(module) == kProcessModule) {
        module = kProcessModule;
    }
    const std::string text = "aob(\"" + module + "\", " + *pattern + ")";
    auto parsed = parseAddressExpression(text);
    if (const auto* error = std::get_if<AddressSyntaxError>(&parsed)) {
        fail("the scan on " + atLine(line) + " is not one a trainer makes: " + error->message);
    }
    scans_[lowered(name)] = std::get<AddressExpression>(std::move(parsed));
    scanNames_[lowered(name)] = name;
}

void Translator::allocate(const std::string& name, const std::string& size, bool global, size_t line) {
    const std::string lower = lowered(name);
    if (global) {
        registered_.emplace(lower, name);
        if (context_.otherSlots != nullptr && context_.otherSlots->contains(lower)) {
            // Shared with a script that allocates it too: that one's slot.
            sharedGlobals_.insert(lower);
            return;
        }
    }
    if (!isScriptName(name)) {
        fail("alloc( ) on " + atLine(line) + " names \"" + oneLine(name, 40) + "\", which is no name");
    }
    const auto bytes = scriptNumber(size);
    if (!bytes || *bytes > kMaxCaveAllocation) {
        fail("the size of " + name + " on " + atLine(line) + " is no number of bytes up to 64 KB");
    }
    if (allocationOf(lower) != nullptr) {
        fail("it allocates " + name + " twice (" + atLine(line) + ")");
    }
    allocations_.push_back({name, *bytes, line, false, {}});
}

void Translator::enablePlace(const std::string& placeText, size_t line) {
    const std::string lower = lowered(placeText);
    if (Allocation* allocation = allocationOf(lower)) {
        if (allocation->placed) {
            fail("it places " + allocation->name + " twice (" + atLine(line) + ")");
        }
        allocation->placed = true;
        current_ = Where{false, static_cast<size_t>(allocation - allocations_.data())};
        return;
    }
    if (isLabel(placeText)) {
        if (!current_) {
            fail("it places the label " + placeText + " (" + atLine(line) + ") before any place it belongs to");
        }
        if (!placed_.emplace(lower, placeText).second) {
            fail("it places the label " + placeText + " twice (" + atLine(line) + ")");
        }
        currentItems().push_back({true, declared_.contains(lower) ? declared_.at(lower) : placeText, line});
        return;
    }
    AddressExpression at = place(placeText, line);
    for (const SiteCode& site : sites_) {
        if (site.address == at) {
            fail("it writes at " + placeText + " twice (" + atLine(site.line) + " and " + atLine(line) + ")");
        }
    }
    sites_.push_back({placeText, std::move(at), line, {}});
    current_ = Where{true, sites_.size() - 1};
}

bool Translator::isLabel(const std::string& name) const {
    const std::string lower = lowered(name);
    if (declared_.contains(lower)) {
        return true;
    }
    const bool hexNumber = std::ranges::all_of(lower, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    return isScriptName(name) && !hexNumber && !scans_.contains(lower) &&
           (context_.tableSymbols == nullptr || !context_.tableSymbols->contains(lower));
}

void Translator::statement(const std::string& text, size_t line) {
    if (!current_) {
        fail("it has code before any place it goes to (" + atLine(line) + ")");
    }
    currentItems().push_back({false, text, line});
}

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
        if (allocationOf(lower) == nullptr && !isLabel(p->place)) {
            auto at = placeOrNone(p->place);
            restoring_ = at.has_value();
            restoreAt_ = at.value_or(AddressExpression{});
        }
        statementText = p->rest;
    }
    if (!restoring_ || statementText.empty()) {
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
    for (const auto& [lower, expression] : scans_) {
        symbols[lower] = formatAddressExpression(expression);
    }
    auto result = tableAddress({text, {}, nullptr, &symbols});
    if (auto* expression = std::get_if<AddressExpression>(&result)) {
        return std::move(*expression);
    }
    lastPlaceProblem_ = std::get<std::string>(result);
    return std::nullopt;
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
