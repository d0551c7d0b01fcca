#pragma once

#include "model/Injection.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The one piece of the cave machinery that the runtime keeps: filling in an
// injection's relocations (Injection.h) once it is known where its cave and
// its sites lie in the game. Pure: no process, no allocation in the game.

// Where one injection's pieces lie in the game.
struct CavePlacement {
    uint64_t cave = 0;           // the cave's first byte
    std::vector<uint64_t> sites; // each site's address, in the injection's order
};

// The address of a symbol in the game (a slot of a placed cave), or none when
// the injection that declares it has no cave yet.
using SymbolLookup = std::function<std::optional<uint64_t>(std::string_view name)>;

struct RelocatedInjection {
    std::vector<uint8_t> cave;               // the injection's code with every field filled in
    std::vector<std::vector<uint8_t>> sites; // each site's patch, filled in
};

// The bytes to write, or why they cannot be made: a field out of reach (rel32
// beyond +-2 GiB, rel8 beyond -128..127, abs32 of an address above 4 GiB, any
// address above 4 GiB for 32-bit code), a symbol without an address, or a
// placement that does not fit the injection. The message names the field
// ("site 1+1", "cave+15"), its target and both addresses.
[[nodiscard]] std::variant<RelocatedInjection, std::string> relocateInjection(const Injection& injection,
                                                                              const CavePlacement& placement,
                                                                              const SymbolLookup& symbols);

// The address a site's code goes on at once the patch is in: the site's
// address plus the length of its patch.
[[nodiscard]] uint64_t returnPointOf(const InjectionSite& site, uint64_t siteAddress);

// What the bytes found at a site say when they are not its original bytes.
struct OwnPatch {
    bool ours = false;            // the site's patch, its relocated fields aside
    std::optional<uint64_t> cave; // where those fields lead: the cave this injection left in the game
};

// Whether `found`, read at site `site` (at `siteAddress`), is this
// injection's own patch: equal to the patch outside its relocated fields, and
// the fields that name the site's own return point pointing there. The fields
// that name a label give the cave's address (none when no field names a
// label); fields that disagree about it are not ours.
[[nodiscard]] OwnPatch matchOwnPatch(const Injection& injection, size_t site, uint64_t siteAddress,
                                     std::span<const uint8_t> found);

// Whether `found`, read at `placement.cave`, holds this injection's code
// exactly as relocateInjection makes it for `placement`, apart from its slots
// (which the cave's code writes) and fields that name a symbol `symbols` has
// no address for yet (another injection, not placed in this game by this
// trainer). A jump found at a site is ours only when it leads to this.
[[nodiscard]] bool matchesOwnCave(const Injection& injection, const CavePlacement& placement,
                                  const SymbolLookup& symbols, std::span<const uint8_t> found);
