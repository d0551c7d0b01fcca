#include "engine/HotkeyPoller.h"

#include "common/TickClock.h"
#include "engine/EntryActions.h"
#include "model/Trainer.h"

#include <mutex>
#include <utility>

namespace {

// Every one of the binding's keys is down; other keys do not matter. An empty binding never matches.
bool held(const HotkeyBinding& binding, const KeyboardPoller& keys) {
    if (binding.count == 0) {
        return false;
    }
    const int count = binding.count < HotkeyBinding::kMaxKeys ? binding.count : HotkeyBinding::kMaxKeys;
    for (int i = 0; i < count; ++i) {
        if (!keys.isDown(binding.keys[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

HotkeyPoller::HotkeyPoller(KeyboardApi& api, MessageBoxes& boxes, std::string caption, Trainer& trainer,
                           TickClock& clock)
    : KeyboardPoller(api, boxes, std::move(caption)), trainer_(trainer), clock_(clock) {}

void HotkeyPoller::onKeyState() {
    due_.clear();
    heldRepeatAt_.reset();
    {
        // The row tables are read and stamped under the model's lock; the actions
        // run after it is released, since they take it themselves and talk to windows.
        std::lock_guard lock(trainer_.mutex);
        const size_t rows = trainer_.rowHotkeys.size();
        for (size_t row = 0; row < rows && row < trainer_.rowLastFired.size(); ++row) {
            if (!held(trainer_.rowHotkeys[row], *this)) {
                continue;
            }
            const uint32_t now = clock_.now();
            if (moreThan(kFiringGuardMs, trainer_.rowLastFired[row], now)) {
                trainer_.rowLastFired[row] = now; // stamped before the action runs
                due_.push_back(static_cast<int>(row));
            }
            // The earliest repeat of the rows held, wrap-around safe.
            const uint32_t repeatAt = trainer_.rowLastFired[row] + kHeldRepeatMs;
            if (!heldRepeatAt_ || static_cast<int32_t>(repeatAt - *heldRepeatAt_) < 0) {
                heldRepeatAt_ = repeatAt;
            }
        }
    }
    for (const int row : due_) {
        applyRowAction(trainer_, row);
        if (fired_) {
            fired_(row);
        }
    }
}
