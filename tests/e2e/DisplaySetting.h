#pragma once

#include "common/win32/WindowsApi.h"

#include <optional>

namespace e2e {

// Wine's display scale (LogPixels of the current user's desktop settings), as
// dots per inch; none when the prefix has no setting of its own. Wine reads
// it when a program starts.
[[nodiscard]] std::optional<DWORD> logPixels();
// Sets it, or removes the setting for none.
void setLogPixels(std::optional<DWORD> value);

} // namespace e2e
