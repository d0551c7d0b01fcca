#include "process/CaveInjection.h"

#include "model/Trainer.h"
#include "process/CaveAllocation.h"
#include "process/CaveRelocation.h"
#include "process/PlaceResolver.h"
#include "process/ProcessMemory.h"
#include "process/TargetSession.h"
#include "process/TrainerPatches.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

namespace {

constexpr int32_t kDone = 1;

std::string siteText(size_t site) {
    return "место вставки " + std::to_string(site + 1);
}

// What a site holds now.
enum class SiteState : uint8_t {
    Original, // the game's code, as the author found it
    Saved,    // our patch, saved in this game (switched on before)
    Left,     // our patch, left in by a trainer that ran before
    Other,    // neither: another version of the game
};

struct Site {
    uint64_t address = 0;
    SiteState state = SiteState::Other;
    std::vector<uint8_t> found;
    std::optional<uint64_t> cave; // Left: the cave its jump leads to
};

// Resolves and reads every site; a message when one cannot be had.
std::optional<std::string> lookAtSites(TargetSession& session, bool ntFamily, uint32_t key,
                                       const ExtendedEntry& entry, std::vector<Site>& sites) {
    const Injection& injection = *entry.injection;
    const PlaceResolver* resolver = session.resolver();
    const std::vector<PatchSaves::Save> saved = session.saves().saved(key);
    for (size_t i = 0; i < injection.sites.size(); ++i) {
        const InjectionSite& site = injection.sites[i];
        if (resolver == nullptr || i >= entry.sitePlaces.size()) {
            return siteText(i) + " не найдено";
        }
        const PlaceResult place = resolver->resolve(entry.sitePlaces[i], session.memory(), &session.pages());
        if (!place.ok()) {
            return siteText(i) + " не найдено";
        }
        Site s;
        s.address = place.address;
        s.found.resize(site.original.size());
        if (readAt(session, ntFamily, s.address, std::as_writable_bytes(std::span(s.found))) != kDone) {
            return siteText(i) + " не читается";
        }
        const auto save = std::ranges::find_if(saved, [&](const PatchSaves::Save& v) { return v.address == s.address; });
        if (save != saved.end() && std::ranges::equal(std::as_bytes(std::span(s.found)), save->patch)) {
            s.state = SiteState::Saved;
        } else if (s.found == site.original) {
            s.state = SiteState::Original;
        } else if (const OwnPatch own = matchOwnPatch(injection, i, s.address, s.found); own.ours) {
            s.state = SiteState::Left;
            s.cave = own.cave;
        }
        if (s.state == SiteState::Other) {
            return "код игры в месте вставки " + std::to_string(i + 1) +
                   " не тот, что ждёт трейнер (другая версия игры?)";
        }
        sites.push_back(std::move(s));
    }
    return std::nullopt;
}

void publishSlots(SessionCaves& caves, const Injection& injection, uint64_t cave) {
    for (const DataSlot& slot : injection.slots) {
        caves.setSymbol(slot.name, cave + slot.offset);
    }
}

// Writes the cave's code at `cave`, keeping what its slots hold when the cave
// was placed before (the hook may have filled them); writes nothing when the
// game holds that code already.
bool placeCaveCode(TargetSession& session, bool ntFamily, const Injection& injection, uint64_t cave,
                   std::vector<uint8_t> code, bool placedBefore) {
    code.resize(std::max<size_t>(code.size(), injection.caveSize), 0);
    if (placedBefore) {
        std::vector<uint8_t> now(code.size());
        if (readAt(session, ntFamily, cave, std::as_writable_bytes(std::span(now))) != kDone) {
            return false;
        }
        for (const DataSlot& slot : injection.slots) {
            const size_t end = std::min<size_t>(code.size(), size_t{slot.offset} + slot.sizeBytes);
            for (size_t i = slot.offset; i < end; ++i) {
                code[i] = now[i];
            }
        }
        if (now == code) {
            return true;
        }
    }
    if (writeAt(session, ntFamily, cave, std::as_bytes(std::span(code))) != kDone) {
        return false;
    }
    session.memory().flushInstructions(cave, code.size());
    return true;
}

} // namespace

InjectionOutcome injectCave(Trainer& trainer, uint32_t key, const ExtendedEntry& entry) {
    const std::shared_ptr<TargetSession> session = trainer.target();
    if (!session || !entry.injection) {
        return {};
    }
    const Injection& injection = *entry.injection;
    const bool nt = trainer.isNtFamily.load() != 0;
    std::vector<Site> sites;
    if (auto problem = lookAtSites(*session, nt, key, entry, sites)) {
        return {false, std::move(*problem)};
    }
    SessionCaves& caves = session->caves();

    // Patches a trainer before us left in: saved with the author's original bytes,
    // so that switching off puts those back; their cave gives the symbols.
    for (size_t i = 0; i < sites.size(); ++i) {
        if (sites[i].state != SiteState::Left) {
            continue;
        }
        (void)session->saves().add(key, sites[i].address, std::as_bytes(std::span(injection.sites[i].original)),
                                   std::as_bytes(std::span(sites[i].found)));
        sites[i].state = SiteState::Saved;
        if (sites[i].cave && !caves.cave(key)) {
            caves.setCave(key, SessionCaves::Cave{*sites[i].cave, injection.caveSize, true});
            publishSlots(caves, injection, *sites[i].cave);
        }
    }
    if (std::ranges::none_of(sites, [](const Site& s) { return s.state == SiteState::Original; })) {
        return {true, {}};
    }

    std::optional<SessionCaves::Cave> cave = caves.cave(key);
    const bool placedBefore = cave.has_value() && cave->placed;
    std::vector<uint64_t> addresses;
    for (const Site& s : sites) {
        addresses.push_back(s.address);
    }
    if (!cave) {
        const uint64_t size = std::max<uint64_t>(injection.caveSize, injection.code.size());
        const auto allocated = allocateCave(session->memory(), addresses, size, injection.bits);
        if (const auto* problem = std::get_if<std::string>(&allocated)) {
            return {false, *problem};
        }
        const AllocatedCave& got = std::get<AllocatedCave>(allocated);
        cave = SessionCaves::Cave{got.address, got.size, false};
        caves.setCave(key, *cave);
    }

    const auto relocated = relocateInjection(injection, CavePlacement{cave->address, addresses},
                                             [&](std::string_view name) { return caves.symbol(name); });
    if (const auto* problem = std::get_if<std::string>(&relocated)) {
        return {false, "вставку нельзя разместить: " + *problem};
    }
    const RelocatedInjection& bytes = std::get<RelocatedInjection>(relocated);
    if (!placeCaveCode(*session, nt, injection, cave->address, bytes.cave, placedBefore)) {
        return {false, "код вставки не записан"};
    }
    cave->placed = true;
    caves.setCave(key, *cave);
    publishSlots(caves, injection, cave->address);

    // The sites last: from here on the game runs into the cave.
    for (size_t i = 0; i < sites.size(); ++i) {
        if (sites[i].state != SiteState::Original) {
            continue;
        }
        const int32_t result = writeCodePatch(*session, nt, key, sites[i].address,
                                              std::as_bytes(std::span(bytes.sites[i])), injection.sites[i].original);
        if (result != kDone) {
            // Nothing half-done stays: the sites patched so far go back.
            (void)removeCave(trainer, key);
            return {false, result == kPatchDiffers ? "код игры в " + siteText(i) + " изменился"
                                                   : siteText(i) + " не записано"};
        }
    }
    return {true, {}};
}

bool removeCave(Trainer& trainer, uint32_t key) {
    return restorePatches(trainer, key, true) == kDone;
}

bool caveSitesFit(Trainer& trainer, uint32_t key, const ExtendedEntry& entry) {
    const std::shared_ptr<TargetSession> session = trainer.target();
    if (!session || !entry.injection) {
        return false;
    }
    std::vector<Site> sites;
    return !lookAtSites(*session, trainer.isNtFamily.load() != 0, key, entry, sites);
}
