#pragma once

#include "process/ProcessSystem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TargetProcess;

// A match of a search that could not be handed to the trainer, and why.
struct MissedTarget {
    enum class Reason : uint8_t {
        Refused, // the system would not open it with all rights
        TooWide, // its pointers are wider than this trainer's (a 64-bit game, a 32-bit trainer)
    };
    Reason reason = Reason::Refused;
    SystemError refusal{};     // Refused: the system's answer
    unsigned pointerBytes = 0; // TooWide: the size of a pointer in the target
};

// One search for the trainer's game, from when the watcher starts looking
// until it has found it. Belongs to the one thread that made it.
class TargetSearch {
public:
    virtual ~TargetSearch() = default;
    // One look at the running processes: every match that opens is handed to
    // the trainer (attachTarget), a later one of the same look in place of an
    // earlier one; a match that cannot be taken is remembered instead.
    virtual void walk() = 0;
    // The process of the last match handed over so far, or null; the search
    // keeps no reference afterwards.
    [[nodiscard]] virtual std::shared_ptr<TargetProcess> takeTarget() = 0;
    // The last match since the previous call that was not handed over, if any.
    [[nodiscard]] virtual std::optional<MissedTarget> takeMissed() = 0;
};

// Where the watcher's searches come from, one each time it looks for the
// game: the walk of Windows (ProcessWalkSearches), the /proc walk of Linux.
class TargetSearches {
public:
    virtual ~TargetSearches() = default;
    [[nodiscard]] virtual std::unique_ptr<TargetSearch> start() = 0;
    // The running system in words, for the title once the game is found.
    [[nodiscard]] virtual std::string describeSystem() = 0;
};
