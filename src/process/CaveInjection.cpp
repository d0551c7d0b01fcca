#include "process/CaveInjection.h"

#include "common/JoinedText.h"
#include "model/ExtendedEntries.h"
#include "process/CaveAllocation.h"
#include "process/CaveRelocation.h"
#include "process/CaveSites.h"
#include "process/MemoryCave.h"
#include "process/ProcessMemory.h"
#include "process/TargetSession.h"
#include "process/TrainerPatches.h"
#include "process/UnitWrite.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

void publishSlots(SessionCaves& caves, const Injection& injection, uint64_t cave) {
    for (const DataSlot& slot : injection.slots) {
        caves.setSymbol(slot.name, cave + slot.offset);
    }
}

bool inSlot(const Injection& injection, size_t at) {
    return std::ranges::any_of(injection.slots, [&](const DataSlot& slot) {
        return at >= slot.offset && at - slot.offset < slot.sizeBytes;
    });
}

// Writes the cave's code at `cave`. A cave placed before keeps what its slots
// hold (the hook may have filled them), and a thread of the game may be
// inside it: only the bytes that differ go in, with the threads held clear of
// them; nothing is written when the game holds that code already.
MemoryResult placeCaveCode(TargetSession& session, bool ntFamily, const Injection& injection, uint64_t cave,
                           std::vector<uint8_t> code, bool placedBefore) {
    code.resize(std::max<size_t>(code.size(), injection.caveSize), 0);
    const auto bytes = std::as_bytes(std::span(code));
    if (!placedBefore) {
        const MemoryResult result = writeAt(session, ntFamily, cave, bytes);
        if (result == MemoryResult::Done) {
            session.memory().flushInstructions(cave, code.size());
        }
        return result;
    }
    std::vector<uint8_t> now(code.size());
    const auto nowBytes = std::as_bytes(std::span(now));
    const MemoryResult read = readAt(session, ntFamily, cave, std::as_writable_bytes(std::span(now)));
    if (read != MemoryResult::Done) {
        return read;
    }
    std::vector<UnitPlace> runs;
    for (size_t i = 0; i < code.size();) {
        if (inSlot(injection, i) || now[i] == code[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < code.size() && !inSlot(injection, end) && now[end] != code[end]) {
            ++end;
        }
        runs.push_back({cave + i, nowBytes.subspan(i, end - i), bytes.subspan(i, end - i)});
        i = end;
    }
    return writeUnit(session, ntFamily, runs).result;
}

// Patches a trainer before us left in, leading to our code: saved with the
// author's original bytes, so that switching off puts those back; their cave
// gives the symbols.
void adoptLeftPatches(TargetSession& session, uint32_t key, const Injection& injection, std::vector<Site>& sites) {
    SessionCaves& caves = session.caves();
    for (size_t i = 0; i < sites.size(); ++i) {
        if (sites[i].state != SiteState::Left) {
            continue;
        }
        (void)session.saves().add(key, sites[i].address, std::as_bytes(std::span(injection.sites[i].original)),
                                  std::as_bytes(std::span(sites[i].found)));
        sites[i].state = SiteState::Saved;
        if (sites[i].cave && caves.addCave(key, SessionCaves::Cave{*sites[i].cave, injection.caveSize, true})) {
            publishSlots(caves, injection, *sites[i].cave);
        }
    }
}

bool anyOriginal(const std::vector<Site>& sites) {
    return std::ranges::any_of(sites, [](const Site& s) { return s.state == SiteState::Original; });
}

} // namespace

std::string codeWriteProblem(MemoryResult result) {
    switch (result) {
    case MemoryResult::ThreadsNotHeld:
        return "игра не дала остановить свои потоки: код не записан";
    case MemoryResult::CodeInUse:
        return "игра всё время выполняет код в месте записи: попробуйте ещё раз";
    case MemoryResult::BytesUnknown:
        return "не выключено: байты игры не известны";
    default:
        return "код игры не записан";
    }
}

std::string prepareCave(TargetSession& session, bool ntFamily, uint32_t key, const ExtendedEntry& entry) {
    if (!entry.injection || !hasCave(*entry.injection) || session.caves().cave(key)) {
        return {};
    }
    if (isMemoryOnly(*entry.injection)) {
        return prepareMemoryCave(session, key, entry);
    }
    const Injection& injection = *entry.injection;
    if (auto problem = architectureProblem(session, injection)) {
        return std::move(*problem);
    }
    std::vector<Site> sites;
    if (auto problem = lookAtSites(session, ntFamily, key, entry, sites)) {
        return std::move(*problem);
    }
    // A patch left in leads to its cave, which is used again.
    if (!anyOriginal(sites) || std::ranges::any_of(sites, [](const Site& s) { return s.cave.has_value(); })) {
        return {};
    }
    std::vector<uint64_t> addresses;
    for (const Site& s : sites) {
        addresses.push_back(s.address);
    }
    // The cave reaches by rel32 the symbols placed already that its code names so (memory alone, say).
    for (const Relocation& r : injection.relocations) {
        if (r.target == RelocationTarget::Symbol && isRelative(r.kind)) {
            if (const auto at = session.caves().symbol(r.name)) {
                addresses.push_back(*at);
            }
        }
    }
    const uint64_t size = std::max<uint64_t>(injection.caveSize, injection.code.size());
    const auto allocated = allocateCave(session.memory(), addresses, size, injection.bits);
    if (auto* problem = std::get_if<std::string>(&allocated)) {
        return std::move(*problem);
    }
    const AllocatedCave& got = std::get<AllocatedCave>(allocated);
    if (!session.caves().addCave(key, SessionCaves::Cave{got.address, got.size, false})) {
        (void)session.memory().deallocate(got.address); // another thread prepared one meanwhile
    }
    return {};
}

InjectionOutcome injectCave(TargetSession& session, bool ntFamily, uint32_t key, const ExtendedEntry& entry) {
    if (!entry.injection) {
        return {};
    }
    const Injection& injection = *entry.injection;
    if (isMemoryOnly(injection)) {
        return placeMemoryCave(session, ntFamily, key, entry);
    }
    if (auto problem = architectureProblem(session, injection)) {
        return {false, std::move(*problem)};
    }
    std::vector<Site> sites;
    if (auto problem = lookAtSites(session, ntFamily, key, entry, sites)) {
        return {false, std::move(*problem)};
    }
    adoptLeftPatches(session, key, injection, sites);
    if (!anyOriginal(sites)) {
        return {true, {}};
    }

    std::vector<uint64_t> addresses;
    for (const Site& s : sites) {
        addresses.push_back(s.address);
    }
    std::vector<std::vector<uint8_t>> patches;
    if (hasCave(injection)) {
        SessionCaves& caves = session.caves();
        std::optional<SessionCaves::Cave> cave = caves.cave(key);
        if (!cave) {
            return {false, "для вставки нет памяти в игре"};
        }
        auto relocated = relocateInjection(injection, CavePlacement{cave->address, addresses},
                                           [&](std::string_view name) { return caves.symbol(name); });
        if (const auto* problem = std::get_if<std::string>(&relocated)) {
            return {false, joinedText({"вставку нельзя разместить: ", *problem})};
        }
        RelocatedInjection& bytes = std::get<RelocatedInjection>(relocated);
        const MemoryResult placed = placeCaveCode(session, ntFamily, injection, cave->address, bytes.cave, cave->placed);
        if (placed != MemoryResult::Done) {
            return {false, placed == MemoryResult::Failed ? "код вставки не записан" : codeWriteProblem(placed)};
        }
        cave->placed = true;
        caves.setCave(key, *cave);
        publishSlots(caves, injection, cave->address);
        patches = std::move(bytes.sites);
    } else {
        for (const InjectionSite& site : injection.sites) {
            patches.push_back(site.patch);
        }
    }

    // The sites last, together: from here on the game runs into the cave.
    std::vector<UnitPlace> places;
    std::vector<size_t> siteOf;
    for (size_t i = 0; i < sites.size(); ++i) {
        if (sites[i].state == SiteState::Original) {
            places.push_back({sites[i].address, std::as_bytes(std::span(injection.sites[i].original)),
                              std::as_bytes(std::span(patches[i]))});
            siteOf.push_back(i);
        }
    }
    const UnitResult written = writeUnit(session, ntFamily, places);
    if (written.result != MemoryResult::Done) {
        const size_t site = siteOf[written.place];
        switch (written.result) {
        case MemoryResult::PatchDiffers:
            return {false, siteIn(injection, site, "код игры в ", " изменился")};
        case MemoryResult::ThreadsNotHeld:
        case MemoryResult::CodeInUse:
            return {false, codeWriteProblem(written.result)};
        default:
            return {false, siteText(injection, site, " не записано")};
        }
    }
    for (const UnitPlace& p : places) {
        (void)session.saves().add(key, p.address, p.now, p.bytes);
    }
    return {true, {}};
}

MemoryResult removeCave(TargetSession& session, bool ntFamily, uint32_t key, const ExtendedEntry& entry) {
    if (entry.injection && isMemoryOnly(*entry.injection)) {
        forgetMemoryCave(session, entry);
        return MemoryResult::Done;
    }
    return restoreUnit(session, ntFamily, key);
}

bool caveSitesFit(TargetSession& session, bool ntFamily, uint32_t key, const ExtendedEntry& entry) {
    if (!entry.injection || architectureProblem(session, *entry.injection)) {
        return false;
    }
    if (isMemoryOnly(*entry.injection)) {
        return true; // memory goes into any game of its architecture
    }
    std::vector<Site> sites;
    return !lookAtSites(session, ntFamily, key, entry, sites);
}
