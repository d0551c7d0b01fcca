#pragma once

#include "model/MemoryResult.h"

#include <cstddef>
#include <cstdint>
#include <span>

class ConfirmedAdress;
class TargetSession;
class Trainer;

// A Swap entry's patch, written into the attached game with the game's own
// bytes at the place saved first (once per place and process, in the game's
// session). When those bytes cannot be read, nothing is written. With
// `expected` (the bytes the entry's author found there), a place not saved yet
// is checked first: the expected bytes are saved and patched; the patch itself
// (left in by a trainer that ran before) is taken as in, with the expected
// bytes as the game's own; anything else is PatchDiffers and nothing is
// written. Without them, a place that holds the patch already is taken as in,
// but its own bytes are not known (a trainer that ran before left it in).
//
// Bytes that may be code (their page may be executed) go in with the game's
// threads held clear of them (HeldThreads.h), and a place that holds the
// patch already is not written again. Call under the model's lock.
[[nodiscard]] MemoryResult writePatch(Trainer& trainer, uint32_t key, const ConfirmedAdress& entry,
                                      std::span<const uint8_t> expected = {});

// Bytes at `address` of `session`'s game, with the page's protection lifted
// where it must be.
[[nodiscard]] MemoryResult readAt(TargetSession& session, bool ntFamily, uint64_t address, std::span<std::byte> out);
[[nodiscard]] MemoryResult writeAt(TargetSession& session, bool ntFamily, uint64_t address,
                                   std::span<const std::byte> in);

// Puts back what the patches of Swap entry `key` replaced in the attached
// game: every saved place that still holds the patch gets its own bytes; a
// place whose memory no longer holds it (the game reused it) is left alone.
// Nothing else is written. Saves that could not be put back are kept for
// another try: Done when every place is back, BytesUnknown when a place holds
// a patch whose game bytes were never seen, else the failure. Call under the
// model's lock.
[[nodiscard]] MemoryResult restorePatches(Trainer& trainer, uint32_t key);
