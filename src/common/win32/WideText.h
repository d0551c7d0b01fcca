#pragma once

#include <string>
#include <string_view>

// UTF-8, the form of every text the logic hands to a window, and the UTF-16
// of the wide window calls.
[[nodiscard]] std::wstring wide(std::string_view utf8);
[[nodiscard]] std::string utf8(std::wstring_view text);
