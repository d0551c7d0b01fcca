#pragma once

// What the backends' tests look at in a real process from outside it.
#include "process/linux/ProcFile.h"
#include "process/linux/ProcMaps.h"
#include "process/linux/ProcStatus.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The mapping of `pid`'s maps that holds `address`.
inline std::optional<MapsEntry> mappingAt(pid_t pid, uint64_t address) {
    for (const MapsEntry& entry : parseMaps(readProcFile(procPath(pid, "maps")).value_or(""))) {
        if (entry.start <= address && address < entry.end) {
            return entry;
        }
    }
    return std::nullopt;
}

// The TracerPid of every thread of `pid`; -1 for one whose status cannot be read.
inline std::vector<int64_t> tracers(pid_t pid) {
    std::vector<int64_t> out;
    for (int tid : threadIds(pid)) {
        const auto status = readProcFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/status");
        const auto parsed = status ? parseStatus(*status) : std::nullopt;
        out.push_back(parsed ? parsed->tracerPid : -1);
    }
    return out;
}
