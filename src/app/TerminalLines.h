#pragma once

#include "app/RowFacts.h"
#include "app/TrainerView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Trainer;

// The game a trainer is attached to, as the terminal names it.
struct AttachedGame {
    uint32_t processId = 0;
    std::string name;
    friend bool operator==(const AttachedGame&, const AttachedGame&) = default;
};

// What the terminal view shows at one moment.
struct TerminalFrame {
    std::string title; // the window title, with what the watcher says
    std::optional<AttachedGame> attached;
    std::string status;
    std::vector<RowFacts> rows;
    std::deque<ViewNotice> notices;
};

// The terminal view's lines: the first frame whole, then only what changed
// (the title, the game, a row, the status line, a new notice), so that the
// output reads as a log in a terminal and in a file alike.
class TerminalLines {
public:
    [[nodiscard]] std::vector<std::string> next(const TerminalFrame& frame);

private:
    bool first_ = true;
    TerminalFrame shown_;
    uint64_t lastNotice_ = 0;
};

// What the trainer shows now: the view's lines and the model's rows and game.
[[nodiscard]] TerminalFrame terminalFrame(const Trainer& trainer, const TrainerView& view);

// One row's line: "row 2: Hero's health [Toggle] on, reached, value 999, hotkey F1".
[[nodiscard]] std::string rowLine(size_t index, const RowFacts& row);
