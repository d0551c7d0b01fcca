#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CodePage;

// A value as a cheat table writes it (the value of a Set Value hotkey, or the
// value the table showed when it was saved), as a description's "value" of
// `valueType` writes it; none when it is not one that build accepts. `hex`:
// the table shows the entry's numbers in hexadecimal.
//   4 Bytes "100" -> "100"; with hex "1F" -> "H1F"; 8 Bytes with hex "FF" -> "255"
//   Float "1,5" -> "1.5" (a table saved with a decimal comma)
//   Array of byte "90 90 90" -> "909090"; "90 ?? 90" -> none (a trainer writes whole bytes)
[[nodiscard]] std::optional<std::string> descriptionValue(uint8_t valueType, std::string_view text, bool hex,
                                                          const CodePage& codePage);
