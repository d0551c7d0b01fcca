#pragma once

#include "model/EntryTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The names a trainer description uses for the codes of an entry record, and
// the names trainer-pack prints for them.
struct CodeName {
    uint8_t code;
    std::string_view name;
};

[[nodiscard]] std::span<const CodeName> kindNames();
[[nodiscard]] std::span<const CodeName> groupRoleNames();
[[nodiscard]] std::span<const CodeName> valueTypeNames();
[[nodiscard]] std::span<const CodeName> textEncodingNames();

// The code named `name` (exact spelling), or none.
[[nodiscard]] std::optional<uint8_t> codeNamed(std::span<const CodeName> names, std::string_view name);
// The name of `code`, or the number itself for a code without a name.
[[nodiscard]] std::string nameOfCode(std::span<const CodeName> names, uint32_t code);
// "A, B, C or D", for error messages.
[[nodiscard]] std::string nameList(std::span<const CodeName> names);
