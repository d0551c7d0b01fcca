#pragma once

#include "model/ConfirmedAdress.h"
#include "model/InfoStrings.h"
#include "model/TrainerExtension.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CodePage;

// A trainer as its author describes it in JSON: the nine info strings and the
// entries in archive order, texts already in the archive's code page; and what
// the archive cannot hold, by entry key (the entry's index + 1): the address
// expressions, whose entries hold address 0 in the archive, and the author's hotkeys.
struct TrainerDescription {
    InfoStrings info;
    std::vector<ConfirmedAdress> entries;
    TrainerExtension extension; // empty when every entry has a fixed address and no hotkey
};

struct DescriptionResult {
    std::optional<TrainerDescription> description; // present only when there are no errors
    std::vector<std::string> errors;               // one line each, naming the entry and the field
    std::vector<std::string> warnings;             // the description is usable, but likely not meant so
};

// Reads a trainer description (UTF-8 JSON, comments allowed). Every problem is
// reported, not just the first; strings are converted to `codePage`.
[[nodiscard]] DescriptionResult parseDescription(std::string_view json, unsigned codePageNumber,
                                                 const CodePage& codePage);
