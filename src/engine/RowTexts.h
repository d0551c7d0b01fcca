#pragma once

#include <string_view>

// The state column of a row: "Активно" while the entry is on, else empty.
[[nodiscard]] constexpr std::string_view stateText(bool active) {
    return active ? std::string_view("Активно") : std::string_view();
}
