#pragma once

#include "model/ConfirmedAdress.h"
#include "model/TrainerExtension.h"

#include <cstdint>
#include <string_view>

// What version 4 of the trainer extension adds to an entry's value (a bit
// field, an add and its amount, the pointer type, index terms), checked once
// the whole document is read; `version` is the document's.

// The first of these fields the entry uses, for the version check; null for none.
[[nodiscard]] const char* valuesField(const EntryExtension& entry);

// What does not go together (an add without its amount, a bit field of a
// pointer, one of them without an address or with a Swap's original bytes),
// and an index term in a document older than version 4; null when nothing.
// Call after the entry's address is parsed.
[[nodiscard]] const char* valuesProblem(const EntryExtension& entry, int64_t version);

// Whether an expression holds an index term anywhere in it.
[[nodiscard]] bool hasIndexTerm(const AddressExpression& expression);

inline constexpr const char* kIndexNeedsVersion = "\"address\" holds an index term (n*[ ]), which needs version 4 of the document";

// Why `record`, the archive's entry, cannot stand in for what `entry` makes
// of it, or null: such an entry lies at address 0, where an older runtime
// writes nowhere; a bit field's is a SetValue or a Toggle of an integer type
// that holds the field; a pointer's a Qword that is no Swap; an add's an
// Inert entry, switched off, of a type it can add to (a real amount only to
// Float and Double).
[[nodiscard]] const char* standInProblem(const ConfirmedAdress& record, const EntryExtension& entry);
