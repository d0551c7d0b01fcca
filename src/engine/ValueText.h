#pragma once

#include <string>

class CodePage;
class ConfirmedAdress;

// An entry's value as the value box would take it back (UTF-8): a number by
// its value type (whole numbers unsigned, reals in their shortest exact
// form), a text decoded from its encoding, a byte string as pairs of
// upper-case hexadecimal digits. What setValueFromText reads from this text
// is the value again.
[[nodiscard]] std::string valueText(const ConfirmedAdress& entry, const CodePage& codePage);
