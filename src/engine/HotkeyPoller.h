#pragma once

#include "input/KeyboardPoller.h"

#include <cstdint>
#include <string>
#include <vector>

class TickClock;
class Trainer;

// The keyboard poller of the hotkey thread. After every successful read it
// runs the action of each row whose binding is held down and that has not
// fired for more than kFiringGuardMs, in row order.
class HotkeyPoller final : public KeyboardPoller {
public:
    static constexpr uint32_t kFiringGuardMs = 1000;

    // `trainer` and `clock` outlive the poller.
    HotkeyPoller(KeyboardApi& api, MessageBoxes& boxes, std::string caption, Trainer& trainer, TickClock& clock);

protected:
    void onKeyState() override;

private:
    Trainer& trainer_;
    TickClock& clock_;
    std::vector<int> due_; // rows firing in this read; kept so that a read allocates nothing
};
