#include "trainer-pack/script/Translator.h"

#include "trainer-pack/script/ScriptNumbers.h"
#include "trainer-pack/table/TableText.h"

#include <algorithm>
#include <set>

namespace script_translation {

void Translator::classifyRegistered(TranslatedScript& out) {
    for (const auto& [lower, at] : definedPlaces_) {
        out.places[lower] = at;
    }
    for (const auto& [lower, spelling] : registered_) {
        if (sharedGlobals_.contains(lower)) {
            continue;
        }
        if (const Allocation* allocation = allocationOf(lower)) {
            if (savesOnly()) {
                continue; // a copy of the game's bytes, which byte patches do not keep in the game
            }
            out.slots[lower] = allocation->name;
        } else if (const auto label = siteLabels_.find(lower); label != siteLabels_.end()) {
            out.places[lower] = siteLabelPlace(label->second); // a place of the game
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
    c.placeOrNone = [this](const std::string& text) { return placeOrNone(text); };
    c.gamePlace = [this](const PlaceParts& at) { return gamePlace(at); };
    c.patchedInstructions = [this] { return patchedInstructions(); };
    return c;
}

std::optional<std::string> Translator::nameOf(std::string_view lower) {
    const std::string key(lower);
    if (const auto it = aliases_.find(key); it != aliases_.end()) {
        return it->second;
    }
    if (aliasesMade_ && siteLabels_.contains(key) && !returns_.contains(key)) {
        return std::nullopt; // in no patch: a place of the game alone
    }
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
    if (scans_.contains(lower) || siteLabels_.contains(lower) || word.find('.') != std::string::npos ||
        (context_.tableSymbols != nullptr && context_.tableSymbols->contains(lower))) {
        return "names " + word + ", a place of the game: a cave names only its own labels, its return points "
                                 "and the slots of the table's scripts";
    }
    return "names " + word + ", which is no label of the script, no register and no symbol a script registers";
}

void Translator::cave(TranslatedScript& out) {
    // An allocation whose last bytes its code leaves to the memory it asked for
    // (a label at its end, as `base: db` with nothing after it), or a large one
    // without code, goes last: the cave's size gives it that room, zeros the game
    // sees as the scripts' own allocations. Any other such allocation is filled with zeros.
    const auto open = [](const Allocation& a) {
        return a.items.empty() ? a.sizeBytes > kMaxZeroLines : a.items.back().label;
    };
    std::vector<const Allocation*> order;
    for (const Allocation& a : allocations_) {
        if (!open(a)) {
            order.push_back(&a);
        }
    }
    const size_t closed = order.size();
    for (const Allocation& a : allocations_) {
        if (open(a)) {
            order.push_back(&a);
        }
    }
    std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(closed), order.end(),
                     [](const Allocation* x, const Allocation* y) { return x->sizeBytes < y->sizeBytes; });
    // Memory alone is read by entries and other scripts' code wherever it asked
    // for room, not only where its own lines put bytes: it keeps all of it.
    if (closed < order.size() || out.sites.empty()) {
        uint64_t room = 0;
        for (const Allocation& a : allocations_) {
            room += a.sizeBytes + 16; // and the alignment before it
        }
        if (room > kMaxCaveBytes) {
            fail("its allocations take more than the " + std::to_string(kMaxCaveBytes >> 20) + " MB a cave may have");
        }
        out.caveSize = static_cast<uint32_t>(room);
    }
    const auto add = [&](std::string text, size_t line) {
        out.cave.push_back(std::move(text));
        out.caveLines.push_back(line);
    };
    const auto labelLine = [&](const std::string& name) {
        return (slots_.contains(lowered(name)) ? "slot " : "") + name + ":";
    };
    for (size_t i = 0; i < order.size(); ++i) {
        const Allocation& a = *order[i];
        if (i > 0) {
            add("align 16", a.line);
        }
        add(labelLine(a.name), a.line);
        for (const Item& item : a.items) {
            add(item.label ? labelLine(item.text) : translateStatement(item.text, item.line, statementContext(true)),
                item.line);
        }
        if (open(a) ? i + 1 < order.size() : a.items.empty()) {
            for (const std::string& zeros : zeroLines(a.sizeBytes)) {
                add(zeros, a.line);
            }
        }
    }
}

} // namespace script_translation
