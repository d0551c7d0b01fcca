#pragma once

#include "trainer-pack/description/DescriptionFields.h"
#include "model/Injection.h"

#include <optional>
#include <string>

// A Patches entry's "patches" in a description: several places of the game
// patched as one (all in or none, and out again together), as a script that
// writes bytes at more than one place is:
//
//   {"name": "No reload", "kind": "Patches", "hotkey": "F3",
//    "patches": [{"address": "game.exe+2000", "original": "74", "patch": "EB"},
//                {"address": "game.exe+2100", "original": "8B 83 40 01 00 00", "patch": "B8 64 00 00 00 90"}]}
//
// Each place has an address, the bytes the game holds there and the patch,
// as long as they are. They go into the trainer extension (version 4) as an
// injection without a cave; the archive holds an Inert entry at address 0.

// The places, or none after reporting why, naming the entry.
[[nodiscard]] std::optional<Injection> readPatches(FieldReader& reader, const std::string& where,
                                                   const DescriptionJson& value);
