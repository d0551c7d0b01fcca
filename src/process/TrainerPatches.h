#pragma once

#include <cstdint>

class ConfirmedAdress;
class Trainer;

// A Swap entry's patch, written into the attached game with the game's own
// bytes at the place saved first (once per place and process, in the game's
// session): 0 failure, -10 short transfer, else success. When those bytes
// cannot be read, nothing is written. Call under the model's lock.
[[nodiscard]] int32_t writePatch(Trainer& trainer, uint32_t key, const ConfirmedAdress& entry);

// Puts back what the patches of entry `key` replaced in the attached game:
// every saved place that still holds the patch gets its own bytes; a place
// whose memory no longer holds it (the game reused it) is left alone. Nothing
// else is written. Saves that could not be put back are kept for another try.
// 0 when some place could not be put back, else success. Call under the model's lock.
[[nodiscard]] int32_t restorePatches(Trainer& trainer, uint32_t key);
