#pragma once

#include "model/FileSystem.h"

#include <string_view>
#include <type_traits>

// How a system writes directories: the separator a directory path ends in,
// and the directory to use when the system names no temporary one.
struct PathStyle {
    char separator;
    std::string_view fallbackTemp;
};
inline constexpr PathStyle kWindowsPaths{'\\', "c:\\temp"};
inline constexpr PathStyle kPosixPaths{'/', "/tmp"};
inline constexpr PathStyle kNativePaths =
    std::is_same_v<FilePath::value_type, wchar_t> ? kWindowsPaths : kPosixPaths;

// The full path of the running executable.
[[nodiscard]] FilePath modulePath(FileSystem& files);

// The directory for temporary files, ending in the separator. It is created
// if missing; whether that works is not looked at (the file creation that
// follows reports the failure).
[[nodiscard]] FilePath tempDirectory(FileSystem& files, const PathStyle& style = kNativePaths);
