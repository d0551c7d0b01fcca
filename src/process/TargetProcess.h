#pragma once

#include "process/ProcessMemory.h"
#include "process/TargetModules.h"
#include "process/TargetThreads.h"

#include <cstdint>
#include <stop_token>

enum class TargetWait : uint8_t { Exited, Stopped };

// The opened target: its memory for the entries, its modules for the address
// expressions, its threads to hold while its code is rewritten, and a wait
// for its end.
class TargetProcess : public ProcessMemory, public TargetModules, public TargetThreads {
public:
    // Blocks until the process has ended (Exited) or `stop` is requested
    // (Stopped), whichever comes first. A wait the OS refuses counts as Exited:
    // the handle is of no further use.
    [[nodiscard]] virtual TargetWait waitForExit(std::stop_token stop) = 0;
};
