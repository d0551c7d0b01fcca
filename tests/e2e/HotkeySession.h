#pragma once

#include "e2e/KeyInput.h"
#include "e2e/TrainerSession.h"

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// A trainer session that works the hotkey dialog with real keys and fires
// rows' hotkeys with real keys while the game has the focus.
class HotkeySession : public TrainerSession {
protected:
    // Opens the hotkey dialog for the selected row and checks the binding it shows.
    void openHotkeyDialog(std::string_view shownBinding);
    // One capture run ("Edit now", about 3 s) while `keys` are held down,
    // released only once the OK button is back; returns the key box's text.
    // No keys: a run with nothing held, which empties the binding.
    std::string captureHolding(const std::vector<uint16_t>& keys);
    // Closes the dialog with OK and waits until it is gone.
    void pressDialogOk();
    // Holds `keys` with the game in front until the row shows `state`.
    std::string fireUntil(const std::vector<uint16_t>& keys, int row, std::string_view state);

    HWND dialog_ = nullptr;
};

} // namespace e2e
