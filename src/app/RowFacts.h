#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Trainer;

// One list row as a view other than the Windows list shows it: the terminal,
// the control socket, a window. Texts are UTF-8.
struct RowFacts {
    std::string name;
    // What the row's button does, in the description's words: "SetValue",
    // "Toggle", "Swap", "Inert", "Freeze", "Injection", "Patches" or "Add".
    std::string_view kind;
    bool active = false;
    bool reachable = false; // the tick: its place was reached the last time it was tried
    // The value the row writes, as the value box takes it; empty for rows that
    // write no value of their own (Swaps, injections, inert rows).
    std::string value;
    std::string hotkey; // the binding's text, "LCTRL F1 "; empty without one
    std::string amount; // what an Add row adds, as its author wrote it ("+10", "-5"); empty for other rows

    friend bool operator==(const RowFacts&, const RowFacts&) = default;
};

// Every row in list order. Takes the model's lock once, to copy the rows.
[[nodiscard]] std::vector<RowFacts> readRows(const Trainer& trainer);
// Row `row`, or none when there is no such row.
[[nodiscard]] std::optional<RowFacts> readRow(const Trainer& trainer, int row);
// Whether row `row`'s button takes the value box's text (a SetValue row).
[[nodiscard]] bool rowTakesValue(const RowFacts& row);
