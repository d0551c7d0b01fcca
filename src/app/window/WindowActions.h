#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the window's view model asks of the running trainer, in its own
// words; the window's composition gives it the trainer's control, its view
// and the hotkey dialog's capture run (TrainerWindowActions), the tests a fake.
// Called on the window's thread.
class WindowActions {
public:
    virtual ~WindowActions() = default;
    // The list's selection.
    virtual void select(int row) = 0;
    // The value box's text (UTF-8), as the player typed it.
    virtual void setValue(std::string_view utf8) = 0;
    // What row `row`'s button does: the set-value button of the main window.
    virtual void press(int row) = 0;

    // The hotkey dialog for row `row`: its binding copied to be edited; its text.
    virtual std::string openHotkey(int row) = 0;
    // "Edit now": a capture run; false while one goes on.
    virtual bool startCapture() = 0;
    // Whether a run goes on, and the key box's text, as the run left them.
    [[nodiscard]] virtual bool capturing() const = 0;
    [[nodiscard]] virtual std::string keysText() const = 0;
    // The dialog's end: with OK the edited binding becomes row `row`'s (and is
    // kept), with Cancel the row keeps its own; the row is shown again either way.
    virtual void closeHotkey(int row, bool ok) = 0;
};
