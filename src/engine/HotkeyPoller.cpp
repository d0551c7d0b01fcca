#include "engine/HotkeyPoller.h"

#include "common/TickClock.h"
#include "engine/EntryActions.h"
#include "model/Trainer.h"

#include <mutex>
#include <utility>

namespace {

// Every one of the binding's keys is down; other keys do not matter. An empty binding never matches.
bool held(const HotkeyBinding& binding, const KeyStates& state) {
    if (binding.count == 0) {
        return false;
    }
    const int count = binding.count < HotkeyBinding::kMaxKeys ? binding.count : HotkeyBinding::kMaxKeys;
    for (int i = 0; i < count; ++i) {
        if (state[binding.keys[i]] == 0) {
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
    {
        // The row tables are read and stamped under the model's lock; the actions
        // run after it is released, since they take it themselves and talk to windows.
        std::lock_guard lock(trainer_.mutex);
        const size_t rows = trainer_.rowHotkeys.size();
        for (size_t row = 0; row < rows && row < trainer_.rowLastFired.size(); ++row) {
            if (!held(trainer_.rowHotkeys[row], keyState())) {
                continue;
            }
            const uint32_t now = clock_.now();
            if (!moreThan(kFiringGuardMs, trainer_.rowLastFired[row], now)) {
                continue;
            }
            trainer_.rowLastFired[row] = now; // stamped before the action runs
            due_.push_back(static_cast<int>(row));
        }
    }
    for (const int row : due_) {
        applyRowAction(trainer_, row);
    }
}
