#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CodePage;

// The value box reads any text without complaint: a Byte takes "300" as 0x2C,
// a Dword takes "12abc" as 12, a byte string takes "G1" as 01. A trainer author
// means none of that, so the packer refuses such text before encoding it.
// `ansi` is the text in the archive's code page. Returns why the text is
// refused for `valueType` (a message in UTF-8), or none.
[[nodiscard]] std::optional<std::string> valueTextProblem(uint8_t valueType, std::string_view ansi,
                                                          const CodePage& codePage);
