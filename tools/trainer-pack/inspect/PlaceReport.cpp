#include "trainer-pack/inspect/PlaceReport.h"

#include "trainer-pack/inspect/ExpressionJson.h"
#include "process/AddressPlaces.h"
#include "process/TargetModules.h"

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// An address as wide as the target's pointers: "0x00401000", "0x00007FF6A0001000".
std::string addressText(const Resolution& r, uint64_t v) {
    char buffer[19];
    std::snprintf(buffer, sizeof buffer, "0x%0*llX", static_cast<int>(2 * r.pointerBytes),
                  static_cast<unsigned long long>(v));
    return buffer;
}

std::string patternText(const Resolution::Pattern& p) { return "aob(" + p.module + ", " + p.bytes + ")"; }

const char* failureName(PlaceFailure failure) {
    switch (failure) {
    case PlaceFailure::None:
        return nullptr;
    case PlaceFailure::ModuleAbsent:
        return "moduleAbsent";
    case PlaceFailure::PatternAbsent:
        return "patternAbsent";
    case PlaceFailure::UnreadablePointer:
        return "unreadablePointer";
    case PlaceFailure::NullPointer:
        return "nullPointer";
    case PlaceFailure::GuardedPointer:
        return "guardedPointer";
    case PlaceFailure::OutOfRange:
        return "outOfRange";
    case PlaceFailure::SymbolAbsent:
        return "symbolAbsent";
    }
    return "?";
}

Json addressOrNull(const Resolution& r, uint64_t v) { return v == 0 ? Json(nullptr) : Json(addressText(r, v)); }

} // namespace

Resolution resolvePlaces(const Inspection& inspection, uint32_t processId, ProcessMemory& memory,
                         std::shared_ptr<TargetModules> modules) {
    Resolution r;
    r.processId = processId;
    if (!inspection.places) {
        r.pointerBytes = modules ? modules->pointerBytes() : 8;
        return r;
    }
    const unsigned width = modules ? modules->pointerBytes() : 8;
    PlaceResolver resolver(inspection.places, std::move(modules), width);
    r.pointerBytes = resolver.pointerBytes();
    r.narrowTool = sizeof(void*) < r.pointerBytes;
    (void)resolver.refresh(memory);

    const AddressPlaces& places = resolver.places();
    for (uint32_t slot = 0; slot < places.modules().size(); ++slot) {
        r.modules.push_back({places.modules()[slot], resolver.moduleBase(slot)});
    }
    r.symbols = places.symbols();
    for (uint32_t slot = 0; slot < places.patterns().size(); ++slot) {
        const auto& p = places.patterns()[slot];
        const bool process = p.module == AddressPlaces::kWholeProcessSlot;
        r.patterns.push_back({process ? std::string(kWholeProcess) : places.modules()[p.module],
                              formatBytePattern(p.bytes), process ? 0 : resolver.moduleBase(p.module),
                              resolver.patternMatch(slot)});
    }
    for (const InspectedEntry& e : inspection.entries) {
        if (e.place != 0 && e.place <= places.size()) {
            r.entries.push_back({e.key, e.name,
                                 e.expressionText.value_or(formatAddressExpression(places.expression(e.place))),
                                 resolver.resolve(e.place, memory)});
        }
    }
    return r;
}

std::string failureText(const Resolution& r, const PlaceResult& result) {
    const std::string pointer =
        "the pointer at " + addressText(r, result.pointerAt) + " (level " + std::to_string(result.level) + ")";
    switch (result.failure) {
    case PlaceFailure::None:
        return {};
    case PlaceFailure::ModuleAbsent:
        return "module \"" + r.modules.at(result.slot).name + "\" is not loaded";
    case PlaceFailure::PatternAbsent: {
        const auto& p = r.patterns.at(result.slot);
        if (p.module == kWholeProcess) {
            return "pattern " + patternText(p) + " is not found in the process";
        }
        if (p.moduleBase == 0) {
            return "pattern " + patternText(p) + " is not searched: module \"" + p.module + "\" is not loaded";
        }
        return "pattern " + patternText(p) + " is not found in module \"" + p.module + "\"";
    }
    case PlaceFailure::UnreadablePointer:
        return pointer + " cannot be read";
    case PlaceFailure::NullPointer:
        return pointer + " is null";
    case PlaceFailure::GuardedPointer:
        return pointer + " lies on a guard page, which is never read";
    case PlaceFailure::OutOfRange:
        return "the address does not fit the game's " + std::to_string(8 * r.pointerBytes) +
               "-bit pointers (or falls below 0)";
    case PlaceFailure::SymbolAbsent:
        return "symbol \"" + r.symbols.at(result.slot) + "\" has no address";
    }
    return {};
}

void printResolution(const Resolution& r, std::ostream& out) {
    out << "resolve: process " << r.processId << ", " << 8 * r.pointerBytes << "-bit (" << r.pointerBytes
        << "-byte pointers)\n";
    if (r.narrowTool) {
        out << "  this trainer-pack is a 32-bit program: it reads nothing above 4 GB of a 64-bit game; "
               "use the 64-bit trainer-pack.exe\n";
    }
    if (r.entries.empty()) {
        out << "  no entry has an address expression\n";
        return;
    }
    for (const auto& m : r.modules) {
        out << "  module " << m.name << (m.base != 0 ? " at " + addressText(r, m.base) : std::string(": not loaded"))
            << "\n";
    }
    for (const auto& p : r.patterns) {
        out << "  pattern " << patternText(p);
        if (p.match != 0 && p.module == kWholeProcess) {
            out << " at " << addressText(r, p.match) << "\n";
        } else if (p.match != 0) {
            out << " at " << addressText(r, p.match) << " (" << p.module << "+" << hexText(p.match - p.moduleBase)
                << ")\n";
        } else if (p.module == kWholeProcess) {
            out << ": not found in the process\n";
        } else {
            out << (p.moduleBase == 0 ? ": not searched, the module is not loaded\n" : ": not found\n");
        }
    }
    for (const auto& e : r.entries) {
        out << "  entry " << e.key << " \"" << e.name << "\": " << e.expression;
        if (e.result.ok()) {
            out << " = " << addressText(r, e.result.address) << "\n";
        } else {
            out << ": not resolved: " << failureText(r, e.result) << "\n";
        }
    }
}

Json resolutionJson(const Resolution& r) {
    Json root;
    root["process"] = r.processId;
    root["pointerBytes"] = r.pointerBytes;
    root["narrowTool"] = r.narrowTool;
    Json modules = Json::array();
    for (const auto& m : r.modules) {
        modules.push_back({{"name", m.name}, {"base", addressOrNull(r, m.base)}});
    }
    root["modules"] = std::move(modules);
    Json patterns = Json::array();
    for (const auto& p : r.patterns) {
        patterns.push_back({{"module", p.module}, {"pattern", p.bytes}, {"match", addressOrNull(r, p.match)}});
    }
    root["patterns"] = std::move(patterns);
    Json entries = Json::array();
    for (const auto& e : r.entries) {
        Json j;
        j["key"] = e.key;
        j["name"] = e.name;
        j["expression"] = e.expression;
        j["address"] = e.result.ok() ? Json(addressText(r, e.result.address)) : Json(nullptr);
        const char* failure = failureName(e.result.failure);
        j["failure"] = failure != nullptr ? Json(failure) : Json(nullptr);
        j["why"] = e.result.ok() ? Json(nullptr) : Json(failureText(r, e.result));
        const bool pointer = e.result.failure == PlaceFailure::UnreadablePointer ||
                             e.result.failure == PlaceFailure::NullPointer ||
                             e.result.failure == PlaceFailure::GuardedPointer;
        j["level"] = pointer ? Json(e.result.level) : Json(nullptr);
        j["pointerAt"] = pointer ? Json(addressText(r, e.result.pointerAt)) : Json(nullptr);
        entries.push_back(std::move(j));
    }
    root["entries"] = std::move(entries);
    return root;
}
