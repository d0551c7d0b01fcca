#pragma once

#include "trainer-pack/inspect/Inspection.h"

#include <nlohmann/json.hpp>

#include <ostream>

// inspect's lines for the value kinds the archive's types do not hold: a bit
// field, an add and a pointer (what the trainer extension makes of the record).

// One line for each the entry has, after its value line.
void printValueKinds(const InspectedEntry& entry, std::ostream& out);
// "bits" ({"start", "length"} or null), "amount" (the add's, or null) and "pointer".
void addValueKindsJson(const InspectedEntry& entry, nlohmann::ordered_json& out);
