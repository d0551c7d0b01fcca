#pragma once

#include <cstdint>

// The dots per inch at which the window's own pixel sizes (the columns, the
// row icons) are given: a display at 100 % scaling.
inline constexpr int kDesignDpi = 96;

// `pixels` at kDesignDpi, at `dpi` instead: rounded to the nearest pixel, as
// the system rounds dialog units.
[[nodiscard]] constexpr int scaledForDpi(int pixels, int dpi) {
    const int64_t product = int64_t{pixels} * dpi;
    const int64_t half = kDesignDpi / 2;
    return static_cast<int>(product >= 0 ? (product + half) / kDesignDpi : (product - half) / kDesignDpi);
}
