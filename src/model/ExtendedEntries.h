#pragma once

#include "model/Injection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What the trainer extension adds to an archive entry beyond its address and
// hotkey: behaviour that the archive's record cannot hold, which an older
// runtime never sees (it finds an inert or harmless record there).
struct ExtendedEntry {
    enum class Kind : uint8_t {
        Freeze,    // a Toggle that, switched on, keeps the value the game holds then
        Swap,      // a Swap that checks its place for the bytes it expects first
        Injection, // a code cave; the archive holds an Inert record at address 0
        Add,       // adds `amount` to the value the game holds; the archive holds an Inert record at address 0
        Patches,   // several places patched as one (an injection without a cave); an Inert record at 0 too
    };
    Kind kind = Kind::Freeze;
    std::vector<uint8_t> original;              // Swap: the bytes its author found at the place
    std::string amount;                         // Add: a decimal text, a real only for Float and Double
    std::shared_ptr<const Injection> injection; // Injection, Patches
    std::vector<uint32_t> sitePlaces;           // Injection, Patches: each site's place (index + 1 in Trainer::places)
    // An injection without sites (memory alone): the sites of the other
    // injections whose code names its slots by a relative field, which its
    // cave must lie within reach of (places as above).
    std::vector<uint32_t> reachPlaces;

    // Whether switching it writes the places of `injection` as one unit.
    [[nodiscard]] bool writesUnit() const { return kind == Kind::Injection || kind == Kind::Patches; }
};

// By entry key; set at start, before the background threads, and read-only after.
using ExtendedEntries = std::map<uint32_t, ExtendedEntry>;
