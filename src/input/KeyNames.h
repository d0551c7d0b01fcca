#pragma once

#include "model/EntryTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

// The name of a DirectInput scan code, "???" for a code without one.
[[nodiscard]] std::string_view keyName(uint8_t code);

// The text of a binding: every key's name followed by one space.
[[nodiscard]] std::string bindingText(const HotkeyBinding& binding);
