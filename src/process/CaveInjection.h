#pragma once

#include "model/MemoryResult.h"

#include <cstdint>
#include <string>

class TargetSession;
struct ExtendedEntry;

// An injection switched on in the attached game, or why it is not.
struct InjectionOutcome {
    bool in = false;
    std::string problem; // for the player's status line; empty when nothing needs saying (no game)
};

// An injection goes into one game in two steps, both with the one session
// the caller took, so that nothing of one process is ever used in another:
//
// prepareCave, outside the model's lock: when the injection needs a cave that
// the game does not hold yet, and its sites may take it, finds room in reach
// of the sites and allocates it there (region queries, thousands in a crowded
// game: no hotkey and no pass waits for them). Returns why the injection
// cannot go in when that is known already (no room, the wrong architecture,
// a site that must not be touched), else nothing; injectCave then need not
// be called.
[[nodiscard]] std::string prepareCave(TargetSession& session, bool ntFamily, uint32_t key, const ExtendedEntry& entry);

// injectCave, under the model's lock, in the order that keeps the game safe:
//   1. the injection's code is of the game's architecture, and every site
//      resolves and holds its original bytes, or this injection's own patch
//      leading to this injection's own code (a trainer that ran before left
//      it in); other bytes mean another version of the game, another
//      program's jump means a place taken: nothing is written;
//   2. the cave prepared for it (or the one its patch left in leads to);
//   3. its code written with the relocations filled in, its slots kept;
//   4. every site's patch last, all as one unit (UnitWrite.h: the game's
//      threads held clear of the sites, all written or none), the sites' own
//      bytes saved.
// Every pass calls it again for an injection that is on: sites that hold
// the patch cost a read each, and a new process gets a new cave and new saves.
// An injection without a cave (the patches of one script) goes the same way
// without steps 2 and 3.
[[nodiscard]] InjectionOutcome injectCave(TargetSession& session, bool ntFamily, uint32_t key,
                                          const ExtendedEntry& entry);

// Puts every site of injection `key` back to the bytes it had before its
// patch, where it still holds the patch, as one unit. The cave stays (a game
// thread may still be inside it) for the next switch-on. Done, or why not
// (the saves then stay for another try). Call under the model's lock.
// Memory alone (no sites) stays as it is, and its slots lose their addresses
// (MemoryCave.h).
[[nodiscard]] MemoryResult removeCave(TargetSession& session, bool ntFamily, uint32_t key, const ExtendedEntry& entry);

// Whether the injection may go into this game and every site resolves and
// holds its original bytes or the injection's patch: what the row's icon
// shows. Call under the model's lock.
[[nodiscard]] bool caveSitesFit(TargetSession& session, bool ntFamily, uint32_t key, const ExtendedEntry& entry);

// What the player is told of a write into code that did not happen.
[[nodiscard]] std::string codeWriteProblem(MemoryResult result);
