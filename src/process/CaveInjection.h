#pragma once

#include <cstdint>
#include <string>

class Trainer;
struct ExtendedEntry;

// An injection switched on in the attached game, or why it is not.
struct InjectionOutcome {
    bool in = false;
    std::string problem; // for the player's status line; empty when nothing needs saying (no game)
};

// Puts injection `key` into the attached game, or finds it in already, in
// the order that keeps the game safe:
//   1. every site resolves and holds its original bytes, or this
//      injection's own patch (a trainer that ran before left it in); other
//      bytes mean other code (another version of the game): nothing is written;
//   2. the cave: the one this game already holds for the injection, or one
//      allocated in reach of the sites (never out of reach);
//   3. its code written with the relocations filled in, its slots kept;
//   4. each site's patch last, in one write, with the site's own bytes saved
//      first, and the processor told that code changed.
// Every pass calls it again for an injection that is on: a site that holds
// the patch costs a read, and a new process (a game restarted) gets a new
// cave and new saves. Call under the model's lock.
[[nodiscard]] InjectionOutcome injectCave(Trainer& trainer, uint32_t key, const ExtendedEntry& entry);

// Puts every site of injection `key` back to the bytes it had before its
// patch, where it still holds the patch. The cave stays (a game thread may
// still be inside it) for the next switch-on. False when a site could not be
// put back. Call under the model's lock.
[[nodiscard]] bool removeCave(Trainer& trainer, uint32_t key);

// Whether every site resolves and holds its original bytes or the
// injection's patch: what the row's icon shows. Call under the model's lock.
[[nodiscard]] bool caveSitesFit(Trainer& trainer, uint32_t key, const ExtendedEntry& entry);
