#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A file of /proc read whole. Such files report no size and are made as they
// are read, so they are read until the end in large pieces: the kernel gives
// each piece whole lines. None when the file cannot be opened or read.
[[nodiscard]] std::optional<std::string> readProcFile(const std::string& path);

// The first lines of /proc/PID/maps (or all of it): read in small pieces,
// up to a whole line of a mapping that starts past `address`. A lookup at
// `address` needs nothing after it, and the kernel writes each line as it is
// read: a game maps hundreds of files, and most of what it looks up lies low.
[[nodiscard]] std::optional<std::string> readMapsUpTo(const std::string& path, uint64_t address);

// The entries of a /proc folder that are ids (processes, threads), in the
// kernel's order; empty when the folder is not there.
[[nodiscard]] std::vector<int> numberedEntries(const std::string& directory);

// The ids of the threads of process `pid` (/proc/PID/task), in the kernel's
// order; empty when the process has gone.
[[nodiscard]] std::vector<int> threadIds(int pid);

// "/proc/<pid>/<name>".
[[nodiscard]] std::string procPath(int pid, const char* name);
