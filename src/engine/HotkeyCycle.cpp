#include "engine/HotkeyCycle.h"

#include "common/TickClock.h"
#include "engine/HotkeyPoller.h"
#include "input/PadPoller.h"

#include <algorithm>
#include <chrono>

namespace {

// Wrap-around safe: `at` is not ahead of `now`.
bool reached(uint32_t at, uint32_t now) {
    return static_cast<int32_t>(now - at) >= 0;
}

} // namespace

HotkeyCycle::HotkeyCycle(HotkeyPoller& poller, PadPoller& pads, TickClock& clock)
    : poller_(poller), pads_(pads), clock_(clock), lookAt_(clock.now()) {}

uint32_t HotkeyCycle::waitMs(uint32_t now) const {
    uint32_t wait = kLongestWaitMs;
    if (const auto pads = pads_.msUntilDue(now)) {
        wait = std::min(wait, *pads);
    }
    if (lookPending_) {
        wait = std::min(wait, reached(lookAt_, now) ? 0u : lookAt_ - now);
    }
    return wait;
}

bool HotkeyCycle::run(const std::stop_token& stop) {
    const std::chrono::milliseconds wait(waitMs(clock_.now()));
    const InputWait woken = poller_.waitForInput(wait, stop, clock_);
    if (woken == InputWait::Stopped) {
        return false;
    }
    const uint32_t now = clock_.now();
    if (woken == InputWait::Input) {
        poller_.update();
    }
    if (pads_.msUntilDue(now) == 0u) {
        poller_.setPadButtons(pads_.read(now));
    }
    if (lookPending_ && reached(lookAt_, now)) {
        lookPending_ = false;
        poller_.look();
    }
    // The next look: for a keyboard without events, a tenth of a second on
    // (that is how it is read); for keys held down, when their row may fire again.
    const auto earlier = [now](uint32_t a, uint32_t b) {
        return static_cast<int32_t>(a - now) < static_cast<int32_t>(b - now) ? a : b;
    };
    if (!lookPending_ && poller_.opened() && !poller_.followsEvents()) {
        lookPending_ = true;
        lookAt_ = now + kLookIntervalMs;
    }
    if (const auto repeat = poller_.heldRepeatAt()) {
        lookAt_ = lookPending_ ? earlier(lookAt_, *repeat) : *repeat;
        lookPending_ = true;
    }
    return true;
}
