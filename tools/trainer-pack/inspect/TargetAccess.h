#pragma once

#include "process/ProcessMemory.h"
#include "process/TargetModules.h"

#include <cstdint>
#include <memory>

// A running process opened for reading, as inspect --resolve needs it: its
// memory and its module list. Both point into one object that owns the handle.
struct ReadableTarget {
    std::shared_ptr<ProcessMemory> memory;
    std::shared_ptr<TargetModules> modules;
};

// Opens process `processId` for reading its memory and modules. Throws
// CommandFailure when it cannot (and always on systems other than Windows).
[[nodiscard]] ReadableTarget openTargetForReading(uint32_t processId);
