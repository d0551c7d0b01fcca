#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// One request of the control socket: a JSON object on a line of its own.
//   {"op":"rows"}                        every row, the game and the status line
//   {"op":"press","row":N}               what row N's button does
//   {"op":"set","row":N,"value":"999"}   row N's value typed into the value box, then applied
struct ControlRequest {
    enum class Op : uint8_t { Rows, Press, Set };
    Op op = Op::Rows;
    int row = 0;       // press, set
    std::string value; // set: UTF-8
    friend bool operator==(const ControlRequest&, const ControlRequest&) = default;
};

// The longest request line taken; a longer one is refused whole.
inline constexpr size_t kMaxControlLineBytes = 64 * 1024;

// Reads one line (without its line break). A request, or why it is refused:
// not JSON, not an object, an unknown or repeated field, a field of the wrong
// type or missing, a row that is negative or beyond a 32-bit int, a line too long.
[[nodiscard]] std::variant<ControlRequest, std::string> readControlRequest(std::string_view line);

// The request as a line that readControlRequest reads back (without the line break).
[[nodiscard]] std::string writeControlRequest(const ControlRequest& request);
