#pragma once

#include "common/win32/WindowsApi.h"

#include <filesystem>
#include <string>

namespace e2e {

// Saves what the screen shows of `window` (its whole rectangle) as a PNG file.
// Returns an empty string on success, else what went wrong.
[[nodiscard]] std::string saveScreenshot(HWND window, const std::filesystem::path& file);

} // namespace e2e
