#pragma once

#include <string_view>

// What a process is called, as /proc tells it. Under Wine both name the
// Windows program: `comm` its file name cut to 15 bytes, and the first
// argument of `cmdline` its Windows path ("C:\Games\Game.exe") or its name.

// /proc/PID/comm without the line break it ends with.
[[nodiscard]] std::string_view commName(std::string_view comm);
// The first argument of /proc/PID/cmdline (NUL-separated); empty when there is none.
[[nodiscard]] std::string_view firstArgument(std::string_view cmdline);
// The file name of a Windows or Unix path: what follows the last '\' or '/'.
[[nodiscard]] std::string_view windowsFileName(std::string_view path);

// The longest name the kernel keeps in `comm`, in bytes.
inline constexpr size_t kCommBytes = 15;
