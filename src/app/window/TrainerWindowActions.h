#pragma once

#include "app/window/WindowActions.h"

class HotkeyEditor;
class TrainerControl;
class TrainerView;

// The window's actions on the running trainer: the selection and the value
// box through the view, a row's button through the control that the socket
// uses too, the hotkey dialog through its editor.
class TrainerWindowActions final : public WindowActions {
public:
    TrainerWindowActions(TrainerControl& control, TrainerView& view, HotkeyEditor& hotkeys)
        : control_(control), view_(view), hotkeys_(hotkeys) {}

    void select(int row) override;
    void setValue(std::string_view utf8) override;
    void press(int row) override;
    std::string openHotkey(int row) override;
    bool startCapture() override;
    [[nodiscard]] bool capturing() const override;
    [[nodiscard]] std::string keysText() const override;
    void closeHotkey(int row, bool ok) override;

private:
    TrainerControl& control_;
    TrainerView& view_;
    HotkeyEditor& hotkeys_;
};
