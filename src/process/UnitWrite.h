#pragma once

#include "model/MemoryResult.h"

#include <cstddef>
#include <cstdint>
#include <span>

class TargetSession;

// Several places of the game's code that change together (the sites of one
// injection, the patches of one script): whatever the game runs, it meets
// all of them in their old state or all in their new one.

// One place of a unit: the bytes it must hold now, and the bytes that go in.
struct UnitPlace {
    uint64_t address = 0;
    std::span<const std::byte> now;
    std::span<const std::byte> bytes; // as long as `now`
};

struct UnitResult {
    MemoryResult result = MemoryResult::Done;
    size_t place = 0; // when it failed: the place that stopped it
};

// Puts every place of one unit into `session`'s game together: every place's
// page made writable first, then the game's threads held clear of all of them
// (HeldThreads.h), each place read again and found to hold `now`, and only
// then all written, one write each, and the processor told that code
// changed; the threads let go, and the protection put back last. All or
// none: a place that holds other bytes stops it before anything is written
// (PatchDiffers), and when a write fails, the places written before it get
// their bytes back. Call under the model's lock.
[[nodiscard]] UnitResult writeUnit(TargetSession& session, bool ntFamily, std::span<const UnitPlace> places);

// Puts the places patched for entry `key` in `session`'s game back as one
// unit: those that still hold their patch get their own bytes; one that holds
// something else, or cannot be read, is the game's again and is left alone.
// Done, or why not; the saves of a unit not put back stay for another try.
[[nodiscard]] MemoryResult restoreUnit(TargetSession& session, bool ntFamily, uint32_t key);
