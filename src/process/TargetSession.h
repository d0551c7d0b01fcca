#pragma once

#include "process/HeldThreads.h"
#include "process/PageKnowledge.h"
#include "process/PatchSaves.h"
#include "process/SessionCaves.h"

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

class AddressPlaces;
class PlaceResolver;
class ProcessMemory;
class TargetModules;
class TargetThreads;
enum class RefreshWait : uint8_t;

// Which process a session is attached to.
struct TargetIdentity {
    uint32_t processId = 0;
    std::string path; // as the process walk found it
    std::string name; // the file name of `path`
};

// One attached game, from attach to exit: the handle to its memory, its
// pointer size, its modules, the places the trainer's address expressions
// resolve to in it, what its pages allowed, the bytes each patch replaced in
// it, and its threads, held still while its code is rewritten. The watcher
// makes one when it attaches and drops it when the game exits; a new game (or
// the same game started again) gets a new one, so nothing learnt of one
// process is ever used in another.
//
// The model holds the current session as a shared_ptr swapped under a leaf
// lock. A memory operation copies that pointer once and uses this one
// session for its whole call, so it never mixes one process's handle with
// another's places or saves, and the handle closes only after the last
// operation that uses it. The parts are safe to use from any thread: the
// resolver's cached results and the page knowledge are atomics, the saves
// and the caves have a leaf lock of their own, and refreshPlaces() serialises itself.
class TargetSession {
public:
    // `modules` may be null (no module or pattern ever resolves), and so may
    // `places` (the trainer has no address expressions) and `threads` (the
    // game's code is written without holding its threads: tests' stand-ins).
    TargetSession(std::shared_ptr<ProcessMemory> memory, std::shared_ptr<TargetModules> modules,
                  std::shared_ptr<const AddressPlaces> places, TargetIdentity identity,
                  std::shared_ptr<TargetThreads> threads = nullptr);
    ~TargetSession();
    TargetSession(const TargetSession&) = delete;
    TargetSession& operator=(const TargetSession&) = delete;

    [[nodiscard]] ProcessMemory& memory() const { return *memory_; }
    [[nodiscard]] const std::shared_ptr<ProcessMemory>& memoryHandle() const { return memory_; }
    // 4 for a 32-bit game, 8 for a 64-bit one.
    [[nodiscard]] unsigned pointerBytes() const { return pointerBytes_; }
    // The places of the trainer's expressions in this game; null without expressions.
    [[nodiscard]] PlaceResolver* resolver() const { return resolver_.get(); }
    [[nodiscard]] PageKnowledge& pages() const { return *pages_; }
    [[nodiscard]] PatchSaves& saves() const { return *saves_; }
    // The caves placed in this game and the symbols their slots give.
    [[nodiscard]] SessionCaves& caves() const { return *caves_; }
    [[nodiscard]] const TargetIdentity& identity() const { return identity_; }
    // The game's threads; null when they cannot be held.
    [[nodiscard]] TargetThreads* threads() const { return threads_.get(); }
    // How long a write into code waits for the threads to leave its bytes.
    // Set before the session is shared, read-only after.
    [[nodiscard]] HoldPatience& patience() { return patience_; }
    [[nodiscard]] const HoldPatience& patience() const { return patience_; }

    // Looks at what was found (a module may have gone) and looks up what is
    // still missing; true when every place is resolved (or there are none).
    // Reads the game's module list and images: never call it under the model's lock.
    bool refreshPlaces(const std::stop_token& stop, RefreshWait wait);
    // The cheap part of the above, for every pass: one region query per module found.
    void checkModules();

private:
    std::shared_ptr<ProcessMemory> memory_;
    unsigned pointerBytes_;
    std::unique_ptr<PlaceResolver> resolver_;
    std::unique_ptr<PageKnowledge> pages_;
    std::unique_ptr<PatchSaves> saves_;
    std::unique_ptr<SessionCaves> caves_;
    TargetIdentity identity_;
    std::shared_ptr<TargetThreads> threads_;
    HoldPatience patience_;
};
