#include "process/CaveSites.h"

#include "common/JoinedText.h"
#include "model/ExtendedEntries.h"
#include "process/CaveRelocation.h"
#include "process/PlaceResolver.h"
#include "process/TargetSession.h"
#include "process/TrainerPatches.h"

#include <algorithm>
#include <span>

namespace {

// The first bytes of a jump or a call: what another program's hook puts at a site.
bool looksLikeAJump(std::span<const uint8_t> found) {
    if (found.empty()) {
        return false;
    }
    const uint8_t first = found[0];
    return first == 0xE9 || first == 0xEB || first == 0xE8 ||
           (first == 0xFF && found.size() > 1 && (found[1] == 0x25 || found[1] == 0x15));
}

// Whether the cave a jump leads to holds this injection's code, made for
// that cave and these sites.
bool leadsToOurCode(TargetSession& session, bool ntFamily, const Injection& injection, uint64_t cave,
                    const std::vector<uint64_t>& addresses) {
    std::vector<uint8_t> code(injection.code.size());
    if (!succeeded(readAt(session, ntFamily, cave, std::as_writable_bytes(std::span(code))))) {
        return false;
    }
    const SessionCaves& caves = session.caves();
    return matchesOwnCave(injection, CavePlacement{cave, addresses},
                          [&](std::string_view name) { return caves.symbol(name); }, code);
}

} // namespace

bool hasCave(const Injection& injection) { return !injection.code.empty() || injection.caveSize != 0; }

std::string siteText(const Injection& injection, size_t site, std::string_view after) {
    return joinedText({hasCave(injection) ? "место вставки " : "место записи ", DecimalText(uint64_t{site + 1}), after});
}

std::string siteIn(const Injection& injection, size_t site, std::string_view before, std::string_view after) {
    return joinedText({before, hasCave(injection) ? "месте вставки " : "месте записи ", DecimalText(uint64_t{site + 1}),
                       after});
}

std::optional<std::string> architectureProblem(const TargetSession& session, const Injection& injection) {
    if (!hasCave(injection) || injection.bits == session.pointerBytes() * 8) {
        return std::nullopt;
    }
    return joinedText({"вставка для ", injection.bits == 32 ? "32" : "64", "-битной игры, а эта игра ",
                       session.pointerBytes() == 4 ? "32" : "64", "-битная"});
}

std::optional<std::string> lookAtSites(TargetSession& session, bool ntFamily, uint32_t key, const ExtendedEntry& entry,
                                       std::vector<Site>& sites) {
    const Injection& injection = *entry.injection;
    const PlaceResolver* resolver = session.resolver();
    sites.clear();
    std::vector<uint64_t> addresses;
    for (size_t i = 0; i < injection.sites.size(); ++i) {
        if (resolver == nullptr || i >= entry.sitePlaces.size()) {
            return siteText(injection, i, " не найдено");
        }
        const PlaceResult place = resolver->resolve(entry.sitePlaces[i], session.memory(), &session.pages());
        if (!place.ok()) {
            return siteText(injection, i, " не найдено");
        }
        Site s;
        s.address = place.address;
        s.found.resize(injection.sites[i].original.size());
        if (!succeeded(readAt(session, ntFamily, s.address, std::as_writable_bytes(std::span(s.found))))) {
            return siteText(injection, i, " не читается");
        }
        addresses.push_back(s.address);
        sites.push_back(std::move(s));
    }

    const std::vector<PatchSaves::Save> saved = session.saves().saved(key);
    for (size_t i = 0; i < sites.size(); ++i) {
        Site& s = sites[i];
        const InjectionSite& site = injection.sites[i];
        const auto save = std::ranges::find_if(saved, [&](const PatchSaves::Save& v) { return v.address == s.address; });
        if (save != saved.end() && std::ranges::equal(std::as_bytes(std::span(s.found)), save->patch)) {
            s.state = SiteState::Saved;
            continue;
        }
        if (s.found == site.original) {
            s.state = SiteState::Original;
            continue;
        }
        // A patch of our shape is ours only when it leads to our own code:
        // any jump leads somewhere, and another program's hook must stay untouched.
        const OwnPatch own = matchOwnPatch(injection, i, s.address, s.found);
        if (own.ours && (!own.cave || leadsToOurCode(session, ntFamily, injection, *own.cave, addresses))) {
            s.state = SiteState::Left;
            s.cave = own.cave;
            continue;
        }
        if (own.ours || looksLikeAJump(s.found)) {
            return siteText(injection, i, " уже изменено другой программой");
        }
        return siteIn(injection, i, "код игры в ", " не тот, что ждёт трейнер (другая версия игры?)");
    }
    return std::nullopt;
}
