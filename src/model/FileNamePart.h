#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `text` (UTF-8) made fit to stand in a file name on every system we run on:
// path separators, the characters Windows refuses in names (< > : " | ? *)
// and control characters become '_'; it is cut to `maxChars` characters,
// never inside one (the system turns what is not UTF-8 into its own
// stand-in character when it makes the path); spaces at either end and dots at the end go (Windows drops
// them); a device name of Windows (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or
// without an extension) gets a '_' in front; nothing left becomes "_".
[[nodiscard]] std::string fileNamePart(std::string_view text, size_t maxChars);
