#pragma once

#include "common/win32/WindowsApi.h"

// The dots per inch of the display `window` is on: its monitor's where the
// system scales per monitor (Windows 10 1607 on), else the system's.
[[nodiscard]] int windowDpi(HWND window);
