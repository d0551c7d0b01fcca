#include "app/window/TrainerWindowActions.h"

#include "app/TrainerControl.h"
#include "app/TrainerView.h"
#include "app/window/HotkeyEditor.h"

void TrainerWindowActions::select(int row) {
    view_.select(row);
}

void TrainerWindowActions::setValue(std::string_view utf8) {
    view_.setValue(utf8);
}

void TrainerWindowActions::press(int row) {
    // A row that went away in the meantime is no row to press: nothing is done.
    (void)control_.press(row);
}

std::string TrainerWindowActions::openHotkey(int row) {
    return hotkeys_.open(row);
}

bool TrainerWindowActions::startCapture() {
    return hotkeys_.start();
}

bool TrainerWindowActions::capturing() const {
    return hotkeys_.running();
}

std::string TrainerWindowActions::keysText() const {
    return hotkeys_.keysText();
}

void TrainerWindowActions::closeHotkey(int row, bool ok) {
    hotkeys_.close(row, ok);
}
