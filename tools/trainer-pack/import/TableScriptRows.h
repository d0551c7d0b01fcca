#pragma once

#include "trainer-pack/script/ScriptTranslator.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// An address as the description writes it, or none when it cannot be written
// ($process, when the table names no target program).
using PlaceText = std::function<std::optional<std::string>(const AddressExpression&)>;

// The description's rows of a carried script: an Injection entry, or for byte
// patches a Swap entry with its original bytes, or a swap group (a Swap Head
// with the script's name and hotkey, a Member per further patch, named
// "name (2)", ..., group id `nextGroupId`, which is then counted on). A
// script that only registers places of the game has no row: why not, then.
[[nodiscard]] std::variant<std::vector<nlohmann::ordered_json>, std::string> scriptRows(
    const std::string& name, const TranslatedScript& script, const std::optional<std::string>& hotkey,
    uint32_t& nextGroupId, const PlaceText& place);
