#pragma once

#include "app/RowFacts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The answers of the control socket, one JSON object each (without the line
// break). Texts that are not UTF-8 have each bad byte written as '?'.

// {"attached": PID or null, "title": "...", "status": "...", "rows": [{row}, ...]}
struct RowsAnswer {
    std::optional<uint32_t> attached; // the game's process id
    std::string title;
    std::string status;
    std::vector<RowFacts> rows;
};
[[nodiscard]] std::string writeRowsAnswer(const RowsAnswer& answer);

// {"ok": true, "row": {row}, "status": "..."}: a press or a set was carried out.
[[nodiscard]] std::string writeDoneAnswer(const RowFacts& row, std::string_view status);

// {"error": "..."}: the request changed nothing.
[[nodiscard]] std::string writeErrorAnswer(std::string_view problem);
