#include "process/MemoryCave.h"

#include "common/JoinedText.h"
#include "model/ExtendedEntries.h"
#include "process/CaveAllocation.h"
#include "process/CaveInjection.h"
#include "process/CaveRelocation.h"
#include "process/CaveSites.h"
#include "process/PlaceResolver.h"
#include "process/ProcessMemory.h"
#include "process/TargetSession.h"
#include "process/TrainerPatches.h"

#include <algorithm>
#include <span>
#include <vector>

std::string prepareMemoryCave(TargetSession& session, uint32_t key, const ExtendedEntry& entry) {
    const Injection& injection = *entry.injection;
    if (session.caves().cave(key)) {
        return {};
    }
    if (auto problem = architectureProblem(session, injection)) {
        return std::move(*problem);
    }
    std::vector<uint64_t> reach;
    if (const PlaceResolver* resolver = session.resolver()) {
        for (const uint32_t place : entry.reachPlaces) {
            const PlaceResult at = resolver->resolve(place, session.memory(), &session.pages());
            if (at.ok()) {
                reach.push_back(at.address);
            }
        }
    }
    // Placed anywhere, it could lie beyond the reach of the code that is to use it, for the life of the process.
    if (injection.bits == 64 && !entry.reachPlaces.empty() && reach.empty()) {
        return std::string("места вставок, которые берут эту память, не найдены");
    }
    const uint64_t size = std::max<uint64_t>(injection.caveSize, injection.code.size());
    const auto allocated = allocateCave(session.memory(), reach, size, injection.bits);
    if (const auto* problem = std::get_if<std::string>(&allocated)) {
        return *problem;
    }
    const AllocatedCave& got = std::get<AllocatedCave>(allocated);
    if (!session.caves().addCave(key, SessionCaves::Cave{got.address, got.size, false})) {
        (void)session.memory().deallocate(got.address); // another thread prepared one meanwhile
    }
    return {};
}

InjectionOutcome placeMemoryCave(TargetSession& session, bool ntFamily, uint32_t key, const ExtendedEntry& entry) {
    const Injection& injection = *entry.injection;
    if (auto problem = architectureProblem(session, injection)) {
        return {false, std::move(*problem)};
    }
    SessionCaves& caves = session.caves();
    std::optional<SessionCaves::Cave> cave = caves.cave(key);
    if (!cave) {
        return {false, "для вставки нет памяти в игре"};
    }
    if (!cave->placed) {
        auto relocated = relocateInjection(injection, CavePlacement{cave->address, {}},
                                           [&](std::string_view name) { return caves.symbol(name); });
        if (const auto* problem = std::get_if<std::string>(&relocated)) {
            return {false, joinedText({"вставку нельзя разместить: ", *problem})};
        }
        std::vector<uint8_t>& code = std::get<RelocatedInjection>(relocated).cave;
        code.resize(std::max<size_t>(code.size(), injection.caveSize), 0);
        // No game thread runs in memory nothing has named yet: written plainly.
        if (writeAt(session, ntFamily, cave->address, std::as_bytes(std::span(code))) != MemoryResult::Done) {
            return {false, "код вставки не записан"};
        }
        session.memory().flushInstructions(cave->address, code.size());
        cave->placed = true;
        caves.setCave(key, *cave);
    }
    for (const DataSlot& slot : injection.slots) {
        caves.setSymbol(slot.name, cave->address + slot.offset);
    }
    return {true, {}};
}

void forgetMemoryCave(TargetSession& session, const ExtendedEntry& entry) {
    for (const DataSlot& slot : entry.injection->slots) {
        session.caves().forgetSymbol(slot.name);
    }
}
