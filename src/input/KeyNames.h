#pragma once

#include "model/EntryTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The name of a DirectInput scan code, "???" for a code without one.
[[nodiscard]] std::string_view keyName(uint8_t code);

// The scan code that keyName calls `name`, compared without regard to case
// ("lctrl" is LCTRL); none for "???" and for any other text.
[[nodiscard]] std::optional<uint8_t> keyCode(std::string_view name);

// Every named scan code, in code order, for callers that match names in text.
struct NamedKey {
    uint8_t code;
    std::string_view name;
};
[[nodiscard]] std::span<const NamedKey> namedKeys();

// The text of a binding: every key's name followed by one space.
[[nodiscard]] std::string bindingText(const HotkeyBinding& binding);
