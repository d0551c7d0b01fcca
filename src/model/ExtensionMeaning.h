#pragma once

#include "model/TrainerExtension.h"

#include <cstdint>
#include <optional>
#include <string>

// What the fields of a document of `version` mean together, across entries:
// slot names unique in the trainer, every symbol a relocation names declared,
// each field in a version that has it, the entries' kinds and what they may
// hold beside them, each injection checked. Parses the address texts with the
// trainer's symbols known into their expressions. The first problem, or none.
[[nodiscard]] std::optional<std::string> meaningProblem(TrainerExtension& extension, int64_t version);
