#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

// The game's own bytes at every place a patch was written to in one attached
// process, so that switching the patch off puts back exactly what was there
// and nothing else. A place is saved just before its first patch: an object
// the game moved gets a save of its own at its new place, and a new process
// starts with none (the saves go with the process they came from).
//
// Any thread may use it; a leaf lock guards the table and is held only to look
// up, add or take saves, never across a call into the target.
class PatchSaves {
public:
    struct Save {
        uint32_t owner = 0; // the entry whose patch this is
        uint64_t address = 0;
        std::vector<std::byte> original; // what the place held before the first patch
        std::vector<std::byte> patch;    // what was written there
        // False for a patch found in already with nothing to tell what it
        // replaced: `original` is then the patch itself, and nothing can be put back.
        bool known = true;
    };

    // Saves kept per owner at most: a patch on an object the game keeps moving
    // must not grow without end. The oldest goes first; its place was given up
    // by the game long ago.
    static constexpr size_t kMaxPerOwner = 256;

    [[nodiscard]] bool has(uint32_t owner, uint64_t address) const;
    // Adds a save unless one for the place exists; true when this call added it.
    bool add(uint32_t owner, uint64_t address, std::span<const std::byte> original, std::span<const std::byte> patch,
             bool known = true);
    // A copy of the save of one place, or none.
    [[nodiscard]] std::optional<Save> at(uint32_t owner, uint64_t address) const;
    // Drops the save of one place (a patch that could not be written after all).
    void drop(uint32_t owner, uint64_t address);
    // Removes and returns every save of `owner`, oldest first.
    [[nodiscard]] std::vector<Save> take(uint32_t owner);
    // Puts saves back (those that could not be restored), ahead of newer ones.
    void putBack(std::vector<Save> saves);
    [[nodiscard]] size_t count(uint32_t owner) const;
    // A copy of the saves of `owner`, oldest first.
    [[nodiscard]] std::vector<Save> saved(uint32_t owner) const;

private:
    mutable std::mutex mutex_; // guards saves_; a leaf lock
    std::vector<Save> saves_;  // oldest first; few owners hold saves at once
};
