#pragma once

#include <optional>
#include <string>
#include <vector>

// A file of /proc read whole. Such files report no size and are made as they
// are read, so they are read until the end in large pieces: the kernel gives
// each piece whole lines. None when the file cannot be opened or read.
[[nodiscard]] std::optional<std::string> readProcFile(const std::string& path);

// The ids of the threads of process `pid` (/proc/PID/task), in the kernel's
// order; empty when the process has gone.
[[nodiscard]] std::vector<int> threadIds(int pid);

// "/proc/<pid>/<name>".
[[nodiscard]] std::string procPath(int pid, const char* name);
