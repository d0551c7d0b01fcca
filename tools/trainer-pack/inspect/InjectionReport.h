#pragma once

#include "model/Injection.h"

#include <nlohmann/json.hpp>

#include <ostream>

// How inspect shows an injection: its sites (expression, original bytes,
// patch), the cave's size, slots and relocations, and the cave disassembled.

// For people: lines indented under their entry.
void printInjection(const Injection& injection, std::ostream& out);
// For machines: the same facts as one JSON object.
[[nodiscard]] nlohmann::ordered_json injectionJson(const Injection& injection);
