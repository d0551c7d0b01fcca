#pragma once

#include "input/KeyboardPoller.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TickClock;
class Trainer;

// The keyboard poller of the hotkey thread. At every key that goes down (and
// after every whole read) it runs the action of each row whose binding is
// held down and that has not fired for more than kFiringGuardMs, in row order.
class HotkeyPoller final : public KeyboardPoller {
public:
    static constexpr uint32_t kFiringGuardMs = 1000;
    // A row whose keys stay down is looked at again this long after it fired:
    // past its guard, and the 1.1 s that reading the keyboard every 100 ms gave.
    static constexpr uint32_t kHeldRepeatMs = 1100;

    // `trainer` and `clock` outlive the poller.
    HotkeyPoller(KeyboardApi& api, MessageBoxes& boxes, std::string caption, Trainer& trainer, TickClock& clock);

    // When the last dispatch found some row's binding held down, fired or not:
    // the tick at which the earliest of them is to fire again (kHeldRepeatMs
    // after its last firing). No key event comes while keys stay down, so the
    // driving thread looks at the whole state then.
    [[nodiscard]] std::optional<uint32_t> heldRepeatAt() const { return heldRepeatAt_; }

    // Told of every row a hotkey fired, after its action, on the hotkey thread
    // with no lock held (a window's notice). Set before the thread starts.
    void onFired(std::function<void(int row)> listener) { fired_ = std::move(listener); }

protected:
    void onKeyState() override;

private:
    Trainer& trainer_;
    TickClock& clock_;
    std::vector<int> due_; // rows firing in this read; kept so that a read allocates nothing
    std::optional<uint32_t> heldRepeatAt_;
    std::function<void(int row)> fired_;
};
