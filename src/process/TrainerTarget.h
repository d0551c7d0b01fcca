#pragma once

#include "process/TargetSession.h"

#include <memory>
#include <stop_token>

class ProcessMemory;
class TargetModules;
class TargetThreads;
class Trainer;
enum class RefreshWait : uint8_t;

// Attaches `trainer` to a game: a new session over `memory` (and `modules`
// and `threads`, which may be null) with the trainer's address places; returns it.
std::shared_ptr<TargetSession> attachTarget(Trainer& trainer, std::shared_ptr<ProcessMemory> memory,
                                            std::shared_ptr<TargetModules> modules, TargetIdentity identity,
                                            std::shared_ptr<TargetThreads> threads = nullptr);

// Looks up the module bases and byte patterns that the attached game has not
// resolved yet (and forgets those that have gone); true when every place is
// resolved, or there are none. Reads the game's module list and images: never
// call it under the model's lock.
bool refreshPlaces(Trainer& trainer, const std::stop_token& stop, RefreshWait wait);

// The id of the process `trainer` is attached to; 0 when none.
[[nodiscard]] uint32_t processIdOf(const Trainer& trainer);
