#pragma once

#include "common/win32/WindowsApi.h"

#include <string>

// The system's message for an error code (GetLastError), in UTF-8 and without
// the line break the system ends it with; empty when the system has none.
[[nodiscard]] std::string systemErrorText(DWORD code);
