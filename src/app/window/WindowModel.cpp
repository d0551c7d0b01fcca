#include "app/window/WindowModel.h"

#include "app/window/WindowActions.h"
#include "engine/RowTexts.h"

#include <algorithm>

namespace {

// Rows whose button switches them on and off, as a Toggle's does.
bool switches(std::string_view kind) {
    return kind == "Toggle" || kind == "Swap" || kind == "Freeze" || kind == "Injection" || kind == "Patches";
}

} // namespace

void WindowModel::update(const ViewState& view, std::vector<RowFacts> rows) {
    auto set = [this](auto& field, auto&& value) {
        if (!(field == value)) {
            field = std::forward<decltype(value)>(value);
            ++version_;
        }
    };
    set(title_, view.title);
    set(status_, view.status);
    set(rows_, std::move(rows));
    set(selected_, view.selected >= 0 && view.selected < static_cast<int>(rows_.size()) ? view.selected : -1);
    set(value_, view.value);
    for (const ViewNotice& notice : view.notices) {
        if (notice.number > lastMessage_) {
            messages_.push_back(notice);
            lastMessage_ = notice.number;
            ++version_;
        }
    }
    if (dialog_ == WindowDialog::Hotkey) {
        const bool wasCapturing = capturing_;
        set(capturing_, actions_.capturing());
        set(keysText_, actions_.keysText());
        if (wasCapturing && !capturing_) {
            focus_ = WindowFocus::Ok; // the run is over: what it caught is taken with OK
            pad_.forgetHeld();        // the chord is still held: its buttons must not act when let go
        }
    }
    applySide();
    keepFocusVisible();
}

void WindowModel::pad(PadButtons down, uint32_t now) {
    const std::vector<WindowIntent> intents = pad_.next(down, now);
    if (dialog_ == WindowDialog::Hotkey && capturing_) {
        return; // every button belongs to the chord being captured
    }
    for (const WindowIntent what : intents) {
        intent(what);
    }
}

void WindowModel::intent(WindowIntent what) {
    if (!messages_.empty()) {
        if (what == WindowIntent::Press || what == WindowIntent::Back) {
            closeMessage();
        }
    } else if (dialog_ == WindowDialog::About) {
        if (what == WindowIntent::Press || what == WindowIntent::Back) {
            dialog_ = WindowDialog::None;
            focus_ = WindowFocus::AboutButton;
        }
    } else if (dialog_ == WindowDialog::Hotkey) {
        moveInHotkey(what);
    } else if (editor_.editing()) {
        switch (what) {
        case WindowIntent::Up:
            editor_.up();
            break;
        case WindowIntent::Down:
            editor_.down();
            break;
        case WindowIntent::Left:
            editor_.left();
            break;
        case WindowIntent::Right:
            editor_.right();
            break;
        case WindowIntent::Erase:
            editor_.erase();
            break;
        case WindowIntent::Press:
            value_ = editor_.text();
            editor_.end();
            actions_.setValue(value_);
            focus_ = WindowFocus::ActionButton; // the next press applies it
            break;
        case WindowIntent::Back:
            editor_.end(); // the box keeps the text it had
            break;
        case WindowIntent::Hotkey:
            break;
        }
    } else {
        moveInMain(what);
    }
    ++version_;
}

void WindowModel::moveInMain(WindowIntent what) {
    switch (what) {
    case WindowIntent::Press:
        pressFocused();
        return;
    case WindowIntent::Hotkey:
        openHotkey();
        return;
    case WindowIntent::Back:
        focus_ = WindowFocus::List;
        return;
    case WindowIntent::Erase:
        return;
    default:
        break;
    }
    if (focus_ == WindowFocus::List) {
        if (what == WindowIntent::Up && selected_ > 0) {
            selectRow(selected_ - 1);
        } else if (what == WindowIntent::Down) {
            selectRow(selected_ + 1);
        } else if (what == WindowIntent::Right) {
            focus_ = sideControls().front();
        }
        return;
    }
    const std::vector<WindowFocus> controls = sideControls();
    const auto at = std::ranges::find(controls, focus_);
    const auto index = static_cast<size_t>(at - controls.begin());
    if (what == WindowIntent::Left) {
        focus_ = WindowFocus::List;
    } else if (what == WindowIntent::Up && index > 0 && at != controls.end()) {
        focus_ = controls[index - 1];
    } else if (what == WindowIntent::Down && index + 1 < controls.size()) {
        focus_ = controls[index + 1];
    }
}

void WindowModel::moveInHotkey(WindowIntent what) {
    if (capturing_) {
        return; // the dialog's buttons are hidden during a run
    }
    switch (what) {
    case WindowIntent::Up:
    case WindowIntent::Down:
    case WindowIntent::Left:
    case WindowIntent::Right:
        focus_ = focus_ == WindowFocus::EditNow ? WindowFocus::Ok : WindowFocus::EditNow;
        break;
    case WindowIntent::Press:
        pressFocused();
        break;
    case WindowIntent::Back:
        closeHotkey(false);
        break;
    case WindowIntent::Hotkey:
    case WindowIntent::Erase:
        break;
    }
}

void WindowModel::pressFocused() {
    switch (focus_) {
    case WindowFocus::List:
    case WindowFocus::ActionButton:
        if (selected_ >= 0) {
            actions_.press(selected_);
        }
        break;
    case WindowFocus::ValueBox:
        editor_.begin(value_);
        break;
    case WindowFocus::HotkeyButton:
        openHotkey();
        break;
    case WindowFocus::AboutButton:
        dialog_ = WindowDialog::About;
        break;
    case WindowFocus::EditNow:
        if (actions_.startCapture()) {
            capturing_ = true;
        }
        break;
    case WindowFocus::Ok:
        closeHotkey(true);
        break;
    }
}

void WindowModel::openHotkey() {
    if (selected_ < 0) {
        return;
    }
    editor_.end();
    hotkeyRow_ = selected_;
    keysText_ = actions_.openHotkey(hotkeyRow_);
    capturing_ = false;
    dialog_ = WindowDialog::Hotkey;
    focus_ = WindowFocus::EditNow;
}

void WindowModel::closeHotkey(bool ok) {
    if (ok && capturing_) {
        return; // OK is hidden until the run is over
    }
    actions_.closeHotkey(hotkeyRow_, ok);
    capturing_ = false;
    dialog_ = WindowDialog::None;
    focus_ = WindowFocus::HotkeyButton;
}

void WindowModel::closeMessage() {
    messages_.pop_front();
}

void WindowModel::clickRow(int row) {
    if (!messages_.empty() || dialog_ != WindowDialog::None) {
        return; // a dialog is modal
    }
    editor_.end();
    focus_ = WindowFocus::List;
    selectRow(row);
    ++version_;
}

void WindowModel::click(WindowFocus control) {
    ++version_;
    const bool inHotkey = control == WindowFocus::EditNow || control == WindowFocus::Ok;
    if (!messages_.empty()) {
        if (control == WindowFocus::Ok) {
            closeMessage();
        }
        return; // a message box is modal
    }
    switch (dialog_) {
    case WindowDialog::About:
        if (control == WindowFocus::Ok) {
            dialog_ = WindowDialog::None;
            focus_ = WindowFocus::AboutButton;
        }
        return;
    case WindowDialog::Hotkey:
        if (inHotkey && !capturing_) {
            focus_ = control;
            pressFocused();
        }
        return;
    case WindowDialog::None:
        if (inHotkey) {
            return;
        }
        editor_.end();
        focus_ = control;
        if (control != WindowFocus::ValueBox) {
            pressFocused(); // a click on the value box only puts the keyboard there
        }
        return;
    }
}

void WindowModel::typeValue(std::string_view utf8) {
    if (value_ == utf8) {
        return;
    }
    editor_.end();
    value_ = utf8;
    actions_.setValue(value_);
    ++version_;
}

std::string WindowModel::valueText() const {
    return editor_.editing() ? editor_.text() : value_;
}

std::optional<size_t> WindowModel::valueCursor() const {
    return editor_.editing() ? std::optional<size_t>(editor_.cursorByte()) : std::nullopt;
}

void WindowModel::selectRow(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || row == selected_) {
        return;
    }
    actions_.select(row);
    selected_ = row;
    applySide();
    keepFocusVisible();
}

void WindowModel::applySide() {
    if (selected_ < 0 || selected_ >= static_cast<int>(rows_.size())) {
        return;
    }
    const RowFacts& row = rows_[static_cast<size_t>(selected_)];
    SidePanel side = side_;
    if (row.kind == "SetValue") {
        side = SidePanel{};
    } else if (row.kind == "Add") { // takes nothing from the value box; its button says what it adds
        side.valueShown = false;
        side.caption = addButtonText(row.amount);
    } else if (switches(row.kind)) {
        side.valueShown = false;
        side.caption = row.active ? "Деактивировать" : "Активировать";
    } // an Inert row leaves the controls as the previous row left them
    if (!(side == side_)) {
        side_ = std::move(side);
        ++version_;
    }
}

void WindowModel::keepFocusVisible() {
    if (!side_.valueShown) {
        if (focus_ == WindowFocus::ValueBox) {
            focus_ = WindowFocus::ActionButton;
        }
        editor_.end();
    }
}

std::vector<WindowFocus> WindowModel::sideControls() const {
    std::vector<WindowFocus> controls;
    if (side_.valueShown) {
        controls.push_back(WindowFocus::ValueBox);
    }
    // One by one: g++ 12 at -O3 takes an insert of a list into this vector for an overflow.
    for (const WindowFocus control : {WindowFocus::ActionButton, WindowFocus::HotkeyButton, WindowFocus::AboutButton}) {
        controls.push_back(control);
    }
    return controls;
}
