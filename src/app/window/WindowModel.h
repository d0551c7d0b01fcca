#pragma once

#include "app/RowFacts.h"
#include "app/TrainerView.h"
#include "app/window/PadIntents.h"
#include "app/window/ValueEditor.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

class WindowActions;

// Where the window's focus is: the list, one of the controls beside it, or
// one of the hotkey dialog's two buttons.
enum class WindowFocus : uint8_t { List, ValueBox, ActionButton, HotkeyButton, AboutButton, EditNow, Ok };

// Which dialog is over the main window.
enum class WindowDialog : uint8_t { None, About, Hotkey };

// The controls beside the list as the selected row sets them.
struct SidePanel {
    bool valueShown = true;
    std::string caption = "Установить значение";
    friend bool operator==(const SidePanel&, const SidePanel&) = default;
};

// The window's own state, with nothing drawn: which row is selected, where
// the focus is, which dialog is open, the message box shown, and what an
// intent (a controller's button, a key, a click) does. Everything it changes
// in the trainer goes through WindowActions. Used by the window's thread.
class WindowModel {
public:
    explicit WindowModel(WindowActions& actions) : actions_(actions) {}

    // What the trainer shows now: the view's state and the rows (RowFacts),
    // read again before every frame.
    void update(const ViewState& view, std::vector<RowFacts> rows);

    // The controller's buttons at `now` (ms); none while a capture run follows them.
    void pad(PadButtons down, uint32_t now);
    // One intent, from the keyboard or the controller.
    void intent(WindowIntent what);
    // Clicks: a row, a control of the main window or of a dialog.
    void clickRow(int row);
    void click(WindowFocus control);
    // The value box typed into with a keyboard.
    void typeValue(std::string_view utf8);

    [[nodiscard]] const std::vector<RowFacts>& rows() const { return rows_; }
    [[nodiscard]] int selected() const { return selected_; }
    [[nodiscard]] WindowFocus focus() const { return focus_; }
    [[nodiscard]] WindowDialog dialog() const { return dialog_; }
    [[nodiscard]] const SidePanel& side() const { return side_; }
    [[nodiscard]] const std::string& title() const { return title_; }
    [[nodiscard]] const std::string& status() const { return status_; }
    // The value box's text; while the controller edits it, the edited text.
    [[nodiscard]] std::string valueText() const;
    // Where the controller's cursor stands in the value box, while it edits it.
    [[nodiscard]] std::optional<size_t> valueCursor() const;
    // The message box on top of everything, if the trainer said something.
    [[nodiscard]] const ViewNotice* message() const { return messages_.empty() ? nullptr : &messages_.front(); }
    // The hotkey dialog's key box and whether its buttons are shown (hidden during a run).
    [[nodiscard]] const std::string& keysText() const { return keysText_; }
    [[nodiscard]] bool hotkeyButtonsShown() const { return !capturing_; }
    // Grows at every change the window should draw.
    [[nodiscard]] uint64_t version() const { return version_; }

private:
    void moveInMain(WindowIntent what);
    void moveInHotkey(WindowIntent what);
    void pressFocused();
    void openHotkey();
    void closeHotkey(bool ok);
    void closeMessage();
    void selectRow(int row);
    void applySide();
    void keepFocusVisible();
    [[nodiscard]] std::vector<WindowFocus> sideControls() const;

    WindowActions& actions_;
    PadIntents pad_;
    ValueEditor editor_;
    std::vector<RowFacts> rows_;
    int selected_ = -1;
    WindowFocus focus_ = WindowFocus::List;
    WindowDialog dialog_ = WindowDialog::None;
    SidePanel side_;
    std::string title_;
    std::string status_;
    std::string value_;
    std::deque<ViewNotice> messages_;
    uint64_t lastMessage_ = 0;
    int hotkeyRow_ = -1;
    std::string keysText_;
    bool capturing_ = false;
    uint64_t version_ = 0;
};
