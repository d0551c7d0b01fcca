// The trainer extension's fields as they go together, across entries,
// checked once the reader has read the whole document.
#include "model/ExtensionMeaning.h"

#include "common/JoinedText.h"
#include "model/ExtensionValues.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// A slot name with the entry whose injection declares it.
struct Symbol {
    std::string_view name;
    uint32_t key;
};

int compareSymbols(const void* a, const void* b) {
    return static_cast<const Symbol*>(a)->name.compare(static_cast<const Symbol*>(b)->name);
}

// The trainer's slots, sorted by name; the first slot declared twice gives the problem.
std::optional<std::string> collectSymbols(const TrainerExtension& extension, std::vector<Symbol>& symbols) {
    for (const auto& [key, entry] : extension.entries) {
        if (entry.injection) {
            for (const DataSlot& slot : entry.injection->slots) {
                symbols.push_back({slot.name, key});
            }
        }
    }
    // The C library's sort: already in the runtime, where a template sort would add a copy of its own.
    if (symbols.size() > 1) {
        std::qsort(symbols.data(), symbols.size(), sizeof(Symbol), compareSymbols);
    }
    for (size_t i = 1; i < symbols.size(); ++i) {
        if (symbols[i].name == symbols[i - 1].name) {
            const auto [first, second] = std::minmax(symbols[i].key, symbols[i - 1].key);
            return joinedText({"entry ", DecimalText(uint64_t{second}), ": injection: the slot \"", symbols[i].name,
                               "\" is declared by entry ", DecimalText(uint64_t{first}), " too"});
        }
    }
    return std::nullopt;
}

std::optional<std::string> symbolsProblem(std::string_view where, const std::vector<Relocation>& relocations,
                                          const std::vector<Symbol>& symbols) {
    for (size_t i = 0; i < relocations.size(); ++i) {
        const Relocation& r = relocations[i];
        const Symbol wanted{r.name, 0};
        if (r.target == RelocationTarget::Symbol &&
            (symbols.empty() || std::bsearch(&wanted, symbols.data(), symbols.size(), sizeof(Symbol), compareSymbols) == nullptr)) {
            return joinedText({where, "relocations[", DecimalText(uint64_t{i}), "]: the symbol \"", r.name,
                               "\" is declared by no injection of the trainer"});
        }
    }
    return std::nullopt;
}

// Reads an address text; the expression may name the trainer's symbols.
std::optional<std::string> parseAddress(std::string_view where, const std::string& text,
                                        const std::vector<Symbol>& symbols, AddressExpression& out) {
    auto parsed = parseAddressExpression(text, [&](std::string_view name) {
        const Symbol wanted{name, 0};
        return !symbols.empty() &&
               std::bsearch(&wanted, symbols.data(), symbols.size(), sizeof(Symbol), compareSymbols) != nullptr;
    });
    if (const auto* error = std::get_if<AddressSyntaxError>(&parsed)) {
        return joinedText({where, "\"address\" column ", DecimalText(uint64_t{error->column}), ": ", error->message});
    }
    out = std::get<AddressExpression>(std::move(parsed));
    return std::nullopt;
}

// The field of a later version that an entry uses first, or none; and the version that brought it.
const char* newerField(const EntryExtension& entry, int64_t& version) {
    version = kTrainerExtensionPatchesVersion;
    if (entry.patches) {
        return "patches";
    }
    version = kTrainerExtensionValuesVersion;
    if (const char* field = valuesField(entry)) {
        return field;
    }
    version = kTrainerExtensionNamesVersion;
    if (entry.name) {
        return "name";
    }
    version = 2;
    return entry.injection                          ? "injection"
           : entry.kind                             ? "kind"
           : entry.original                         ? "original"
           : entry.hotkey && hasPadKey(*entry.hotkey) ? "hotkey"
                                                    : nullptr;
}

// An entry's several patched places: alone on their entry, each a patch as
// long as its original bytes. Parses their addresses.
std::optional<std::string> patchesProblem(const std::string& where, EntryExtension& entry,
                                          const std::vector<Symbol>& symbols) {
    if (entry.addressText || entry.kind || entry.original || entry.injection || entry.bits || entry.amount ||
        entry.valueType) {
        return joinedText({where, "\"patches\" stand alone: no \"",
                           entry.addressText ? "address"
                           : entry.kind      ? "kind"
                           : entry.original  ? "original"
                           : entry.injection ? "injection"
                           : entry.bits      ? "bitStart"
                           : entry.amount    ? "amount"
                                             : "valueType",
                           "\" beside them (each place has its address and original bytes)"});
    }
    std::vector<InjectionSite>& sites = entry.patches->sites;
    if (sites.empty()) {
        return joinedText({where, "patches: \"sites\" lists no place"});
    }
    for (size_t i = 0; i < sites.size(); ++i) {
        const std::string siteAt = joinedText({where, "patches: sites[", DecimalText(uint64_t{i}), "]: "});
        if (sites[i].original.empty() || sites[i].patch.size() != sites[i].original.size()) {
            return joinedText({siteAt, "\"patch\" is not as long as \"original\" (1 byte or more)"});
        }
        if (auto problem = parseAddress(siteAt, sites[i].addressText, symbols, sites[i].address)) {
            return problem;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> meaningProblem(TrainerExtension& extension, int64_t version) {
    std::vector<Symbol> symbols;
    if (auto problem = collectSymbols(extension, symbols)) {
        return problem;
    }
    if (std::ranges::any_of(extension.info, [](const auto& text) { return text.has_value(); }) &&
        version < kTrainerExtensionNamesVersion) {
        return std::string("\"info\" needs version 3 of the document");
    }
    for (auto& [key, entry] : extension.entries) {
        const std::string where = joinedText({"entry ", DecimalText(uint64_t{key}), ": "});
        int64_t needed = 0;
        if (const char* field = newerField(entry, needed); field != nullptr && version < needed) {
            return joinedText({where, "\"", field, "\" needs version ", DecimalText(needed), " of the document"});
        }
        if (entry.addressText) {
            if (auto problem = parseAddress(where, *entry.addressText, symbols, entry.address.emplace())) {
                return problem;
            }
        }
        if (entry.kind == ExtensionKind::Freeze && !entry.addressText) {
            return joinedText({where, "a freeze entry needs an \"address\" (the archive holds 0 for it)"});
        }
        if (entry.patches) {
            if (auto problem = patchesProblem(where, entry, symbols)) {
                return problem;
            }
            continue;
        }
        if (!entry.injection) {
            if (const char* problem = valuesProblem(entry, version)) {
                return joinedText({where, problem});
            }
            continue;
        }
        if (entry.addressText || entry.kind || entry.original || entry.bits || entry.amount || entry.valueType) {
            return joinedText({where, "an injection has no \"",
                               entry.addressText ? "address"
                               : entry.kind      ? "kind"
                               : entry.original  ? "original"
                               : entry.bits      ? "bitStart"
                               : entry.amount    ? "amount"
                                                 : "valueType",
                               "\" of its own: its sites have their addresses and original bytes"});
        }
        Injection& injection = *entry.injection;
        const std::string at = joinedText({where, "injection: "});
        if (injection.sites.empty() && version < kTrainerExtensionMemoryVersion) {
            return joinedText({at, "an injection without sites needs version 5 of the document"});
        }
        if (auto problem = injectionProblem(injection)) {
            return joinedText({at, *problem});
        }
        if (auto problem = symbolsProblem(at, injection.relocations, symbols)) {
            return problem;
        }
        for (size_t i = 0; i < injection.sites.size(); ++i) {
            InjectionSite& site = injection.sites[i];
            const std::string siteAt = joinedText({at, "sites[", DecimalText(uint64_t{i}), "]: "});
            if (auto problem = symbolsProblem(siteAt, site.relocations, symbols)) {
                return problem;
            }
            if (auto problem = parseAddress(siteAt, site.addressText, symbols, site.address)) {
                return problem;
            }
            if (const char* problem = addressNeedsVersion(site.address);
                problem != nullptr && version < kTrainerExtensionValuesVersion) {
                return joinedText({siteAt, problem});
            }
        }
    }
    return std::nullopt;
}
