#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Readers of numbers typed as text, in the manner of the C runtime's atoi,
// _atoi64, "%X" scanning and atof, but the same on every platform: white space
// is the C locale's (space, \t, \n, \v, \f, \r) and a full stop is always the
// decimal point (the program never leaves the C locale). Each reads the longest number at the start of the
// text and ignores the rest.

// atoi: optional white space and sign, then decimal digits; no digits give 0.
// A number out of range wraps: the result is the exact value modulo 2^32, so
// "4294967295" and "-1" both give 0xFFFFFFFF.
[[nodiscard]] uint32_t readDecimal32(std::string_view text);

// _atoi64: as readDecimal32, modulo 2^64.
[[nodiscard]] uint64_t readDecimal64(std::string_view text);

// "%X": optional white space and sign, an optional 0x/0X prefix, then
// hexadecimal digits in either case. Empty when no digit follows. More than
// eight digits keep the low 32 bits (the last eight digits); a minus sign
// negates modulo 2^32.
[[nodiscard]] std::optional<uint32_t> scanHex32(std::string_view text);
// The same in 64 bits: more than sixteen digits keep the last sixteen.
[[nodiscard]] std::optional<uint64_t> scanHex64(std::string_view text);

// atof: optional white space and sign, digits with an optional fraction, an
// optional exponent (e or E, optional sign, digits). No digits give 0; no
// infinities, NaNs or hexadecimal reals. Correctly rounded; a magnitude too
// large for a double gives an infinity, one too small a zero, of the number's sign.
[[nodiscard]] double readReal(std::string_view text);

// The double rounded to single precision (to nearest, ties to even), with
// infinity for magnitudes beyond the largest float.
[[nodiscard]] float roundToFloat(double value);
