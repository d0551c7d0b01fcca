#pragma once

#include "model/EntryTypes.h"

#include <string>
#include <string_view>
#include <variant>

// A binding as authors write it: key names (keyName's table, any case) joined
// with '+', spaces around '+' allowed, one to seven different keys:
// "LCTRL+F1", "lshift + num+", "LALT+-", "PAD_LB+PAD_RB+PAD_UP".
[[nodiscard]] std::variant<HotkeyBinding, std::string> parseHotkeyText(std::string_view text);

// The binding in that notation, "LCTRL+F1"; a code without a name is written
// as its number ("0x56"), which parseHotkeyText does not take back.
[[nodiscard]] std::string hotkeyText(const HotkeyBinding& binding);
