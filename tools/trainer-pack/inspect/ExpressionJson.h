#pragma once

#include "model/AddressExpression.h"

#include <nlohmann/json.hpp>

// An address expression's terms for inspect --json, one object each:
//   {"op": "+", "kind": "number",  "value": "0x1A2B3C"}
//   {"op": "+", "kind": "module",  "module": "game.exe"}
//   {"op": "-", "kind": "pattern", "module": "game.exe", "pattern": "89 83 ?? ?? 8B 45"}
//   {"op": "+", "kind": "pointer", "terms": [ ...the sum inside the brackets... ]}
[[nodiscard]] nlohmann::ordered_json expressionTermsJson(const std::vector<AddressTerm>& terms);

// "0x1A2B3C": a number as inspect prints it in expressions and resolutions.
[[nodiscard]] std::string hexText(uint64_t v);
