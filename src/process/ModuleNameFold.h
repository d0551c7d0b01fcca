#pragma once

#include <string>
#include <string_view>

// A module name (UTF-8) with every letter of the Basic Multilingual Plane
// folded to one case, so that two names compare equal exactly when Windows
// takes them for one file name: it upper-cases each UTF-16 unit (Игра.exe,
// ИГРА.EXE and игра.exe are one name; the Kelvin sign is no K). Letters go to
// lower case where that is one-to-one, so ASCII names read as they always
// did. Bytes that are not UTF-8 stay as they are and compare bytewise.
[[nodiscard]] std::string foldModuleName(std::string_view name);
