#pragma once

#include <cstdint>

// The outcome of one memory operation of an entry, as the archive's rules
// give it: 0 failure, -10 short transfer, anything else success (1 in
// practice). The values below -10 are the trainer's own refusals, each a
// reason the player is told.
enum class MemoryResult : int32_t {
    Failed = 0,          // no game, an unreadable pointer, a refused transfer
    ShortTransfer = -10, // the transfer moved fewer bytes than it should
    PatchDiffers = -20,  // the place holds neither the bytes expected nor the patch: another version of the game
    BytesUnknown = -21,  // a patch is in, but the game's own bytes there were never seen: nothing to put back
    ThreadsNotHeld = -22, // the game's threads could not be held still for a write into its code
    CodeInUse = -23,     // a thread of the game kept standing inside the bytes to be replaced
    Done = 1,
};

[[nodiscard]] constexpr bool succeeded(MemoryResult result) {
    switch (result) {
    case MemoryResult::Failed:
    case MemoryResult::ShortTransfer:
    case MemoryResult::PatchDiffers:
    case MemoryResult::BytesUnknown:
    case MemoryResult::ThreadsNotHeld:
    case MemoryResult::CodeInUse:
        return false;
    case MemoryResult::Done:
        break;
    }
    return true;
}
