#pragma once

#include "app/ControlAnswer.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class TrainerView;
class Trainer;

// What a script, a panel or a window may do with the running trainer: read
// the rows, press a row's button, type a value and apply it. A request that
// does not fit (no such row, a value for a row that takes none) changes
// nothing and says why. Any thread may call; actions run on the caller's
// thread, as the Windows runtime's button and hotkeys do.
class TrainerControl {
public:
    TrainerControl(Trainer& trainer, TrainerView& view) : trainer_(trainer), view_(view) {}

    // Every row in list order, the attached game and the status line.
    [[nodiscard]] RowsAnswer rows() const;
    // Row `row`'s button; why nothing was done, or none.
    [[nodiscard]] std::optional<std::string> press(int row);
    // `utf8` into the value box, then row `row`'s button; why nothing was done, or none.
    [[nodiscard]] std::optional<std::string> set(int row, std::string_view utf8);

    // One request line of the control socket, and its answer line (neither with the line break).
    [[nodiscard]] std::string answer(std::string_view line);

private:
    [[nodiscard]] std::string done(int row) const;

    Trainer& trainer_;
    TrainerView& view_;
    // Held by one set from typing to applying, so that another client's text
    // never replaces its own in between; never held while waiting on another thread.
    std::mutex actions_;
};
