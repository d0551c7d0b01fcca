#pragma once

#include "model/FileSystem.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A small file read or written as a whole, for files of settings.

// The bytes of `path`; none when it cannot be opened or read, or holds more than `maxBytes`.
[[nodiscard]] std::optional<std::string> readWholeFile(FileSystem& files, const FilePath& path, size_t maxBytes);

// The temporary file beside `path` that writeWholeFile writes first.
[[nodiscard]] FilePath temporaryFileFor(const FilePath& path);

// Makes `bytes` the whole of `path` so that no failure and no crash leaves a
// part of them there: they go to a temporary file beside it, written through
// to the disk and closed, which then takes the place of the old file. On any
// failure the old file stays as it was and the temporary file is removed.
[[nodiscard]] bool writeWholeFile(FileSystem& files, const FilePath& path, std::string_view bytes);
