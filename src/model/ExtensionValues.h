#pragma once

#include "model/TrainerExtension.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What version 4 of the trainer extension adds to an entry's value (a bit
// field, an add and its amount, the pointer type, index terms), checked once
// the whole document is read: `where` is "entry 3: ", `version` the document's.

// The first of these fields the entry uses, for the version check; null for none.
[[nodiscard]] const char* valuesField(const EntryExtension& entry);

// What does not go together (an add without its amount, a bit field of a
// pointer, one of them on an entry whose address the archive would hold),
// and an index term in a document older than version 4. Call after the
// entry's address is parsed.
[[nodiscard]] std::optional<std::string> valuesProblem(std::string_view where, const EntryExtension& entry,
                                                       int64_t version);

// Whether an expression holds an index term anywhere in it.
[[nodiscard]] bool hasIndexTerm(const AddressExpression& expression);
