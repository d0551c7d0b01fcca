#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The fields of /proc/PID/status (or /proc/PID/task/TID/status) that the
// backends look at.
struct ProcStatus {
    int64_t tgid = 0;      // the process the task belongs to
    int64_t tracerPid = 0; // who traces it; 0 when nobody does
    char state = '?';      // 'R', 'S', 'D', 't' (traced and stopped), 'Z' ...
};

// None when a field the backends need is missing or not a number.
[[nodiscard]] std::optional<ProcStatus> parseStatus(std::string_view text);
