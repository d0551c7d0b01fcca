#pragma once

#include <string>
#include <string_view>

// The state column of a row: "Активно" while the entry is on, else empty.
[[nodiscard]] constexpr std::string_view stateText(bool active) {
    return active ? std::string_view("Активно") : std::string_view();
}

// The button of an add's row, from its amount as the author wrote it:
// "Прибавить 10" for "10" or "+10", "Отнять 5" for "-5".
[[nodiscard]] inline std::string addButtonText(std::string_view amount) {
    const bool down = amount.starts_with('-');
    const bool sign = down || amount.starts_with('+');
    return std::string(down ? "Отнять " : "Прибавить ").append(amount.substr(sign ? 1 : 0));
}
