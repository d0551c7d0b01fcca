#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class ConfirmedAdress;
class TargetSession;
class Trainer;

// The result of a patch whose place holds neither the bytes it expects nor
// the patch: the game's code differs (another version of the game).
inline constexpr int32_t kPatchDiffers = -20;

// A Swap entry's patch, written into the attached game with the game's own
// bytes at the place saved first (once per place and process, in the game's
// session): 0 failure, -10 short transfer, kPatchDiffers, else success. When
// those bytes cannot be read, nothing is written. With `expected` (the bytes
// the entry's author found there), a place not saved yet is checked first:
// the expected bytes are saved and patched; the patch itself (left in by a
// trainer that ran before) is taken as in, with the expected bytes as the
// game's own; anything else is kPatchDiffers and nothing is written.
// Call under the model's lock.
[[nodiscard]] int32_t writePatch(Trainer& trainer, uint32_t key, const ConfirmedAdress& entry,
                                 std::span<const uint8_t> expected = {});

// The same at `address` of `session`'s game, for the sites of an injection:
// the patch goes in only over `expected`, in one write, and the processor is
// told that code changed there.
[[nodiscard]] int32_t writeCodePatch(TargetSession& session, bool ntFamily, uint32_t key, uint64_t address,
                                     std::span<const std::byte> patch, std::span<const uint8_t> expected);

// Bytes at `address` of `session`'s game, with the page's protection lifted
// where it must be (the same codes as writePatch).
[[nodiscard]] int32_t readAt(TargetSession& session, bool ntFamily, uint64_t address, std::span<std::byte> out);
[[nodiscard]] int32_t writeAt(TargetSession& session, bool ntFamily, uint64_t address,
                              std::span<const std::byte> in);

// Puts back what the patches of entry `key` replaced in the attached game:
// every saved place that still holds the patch gets its own bytes; a place
// whose memory no longer holds it (the game reused it) is left alone. Nothing
// else is written. Saves that could not be put back are kept for another try.
// 0 when some place could not be put back, else success. For `code`, the
// processor is told that code changed at each place put back. Call under the model's lock.
[[nodiscard]] int32_t restorePatches(Trainer& trainer, uint32_t key, bool code = false);
