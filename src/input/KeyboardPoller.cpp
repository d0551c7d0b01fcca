#include "input/KeyboardPoller.h"

#include "common/TickClock.h"
#include "model/WindowServices.h"

#include <utility>

KeyboardPoller::KeyboardPoller(KeyboardApi& api, MessageBoxes& boxes, std::string caption)
    : api_(api), boxes_(boxes), caption_(std::move(caption)) {}

KeyboardPoller::~KeyboardPoller() {
    close();
}

bool KeyboardPoller::open(NativeWindow window, bool foreground, bool exclusive) {
    // Objects of an earlier open go first, so that a second open never leaks them.
    close();
    keyState_.fill(0);
    pad_ = 0;

    lastResult_ = api_.createInput(directInput_);
    if (lastResult_ != 0 || directInput_ == nullptr) {
        report(kCreateInputFailed);
        return false;
    }
    lastResult_ = directInput_->createKeyboard(device_);
    if (lastResult_ != 0 || device_ == nullptr) {
        report(kCreateDeviceFailed);
        return false;
    }
    lastResult_ = device_->setKeyboardFormat();
    if (lastResult_ != 0) {
        report(kSetDataFormatFailed);
        return false;
    }
    const uint32_t flags = (foreground ? kCooperativeForeground : kCooperativeBackground) |
                           (exclusive ? kCooperativeExclusive : kCooperativeNonExclusive);
    lastResult_ = device_->setCooperativeLevel(window, flags);
    if (lastResult_ != 0) {
        report(kSetCooperativeLevelFailed);
        return false;
    }
    // Without buffered events that wake the thread the keyboard is read whole
    // at every update, as it always was: nothing to report.
    buffered_ = device_->bufferEvents(kBufferedEvents) >= 0;
    // Any result but 0 counts as failure here, success codes included.
    lastResult_ = device_->acquire();
    if (lastResult_ != 0) {
        report(kAcquireFailed);
        return false;
    }
    opened_ = true;
    return true;
}

void KeyboardPoller::close() {
    if (device_ != nullptr) {
        device_->unacquire();
        device_.reset();
    }
    directInput_.reset();
    // A later open that fails half-way must not leave a device read that was never set up.
    opened_ = false;
    buffered_ = false;
}

void KeyboardPoller::update() {
    if (!opened_ || device_ == nullptr) {
        return;
    }
    if (!buffered_) {
        readWhole();
        return;
    }
    static_cast<void>(readEvents());
}

bool KeyboardPoller::readEvents() {
    for (;;) {
        size_t count = 0;
        lastResult_ = device_->readEvents(events_, count);
        if (lastResult_ == kInputLost || lastResult_ == kNotAcquired) {
            // The events of the time the device was away are gone: the whole
            // state tells what is down now (poll acquires it again).
            readWhole();
            return true;
        }
        if (lastResult_ < 0) {
            return false;
        }
        count = count < events_.size() ? count : events_.size();
        for (size_t i = 0; i < count; ++i) {
            const KeyEvent& event = events_[i];
            keyState_[event.code] = event.down ? 0x80 : 0;
            if (event.down) {
                onKeyState();
            } else {
                onKeyUp();
            }
        }
        if (lastResult_ == kBufferOverflow) {
            // The newest events were lost, key-ups among them: read what is down now.
            readWhole();
            return true;
        }
        if (count < events_.size()) {
            return false; // the buffer is empty
        }
    }
}

void KeyboardPoller::look() {
    // The whole state already holds the events still waiting in the buffer.
    // Replayed after it, they would meet keys that have moved on since: a
    // chord's first key taken as up at its second key's down, or a key pressed
    // later taken as down. So they are taken first, each at its own moment.
    if (followsEvents() && device_ != nullptr && readEvents()) {
        return; // they were lost, and the whole state read instead
    }
    readWhole();
}

void KeyboardPoller::readWhole() {
    if (opened_ && device_ != nullptr) {
        poll();
        if (lastResult_ < 0) {
            return;
        }
    }
    onKeyState();
}

InputWait KeyboardPoller::waitForInput(std::chrono::milliseconds timeout, const std::stop_token& stop,
                                       TickClock& clock) {
    if (followsEvents() && device_ != nullptr) {
        return device_->waitForInput(timeout, stop);
    }
    return clock.sleep(timeout, stop) ? InputWait::TimedOut : InputWait::Stopped;
}

void KeyboardPoller::setPadButtons(PadButtons buttons) {
    const auto pressed = static_cast<PadButtons>(buttons & ~pad_);
    const auto released = static_cast<PadButtons>(pad_ & ~buttons);
    pad_ = buttons;
    if (pressed != 0) {
        onKeyState();
    } else if (released != 0) {
        onKeyUp();
    }
}

bool KeyboardPoller::isDown(KeyCode code) const {
    if (code < keyState_.size()) {
        return keyState_[code] != 0;
    }
    return isPadKey(code) && ((pad_ >> (code - kPadKeyFirst)) & 1u) != 0;
}

void KeyboardPoller::poll() {
    lastResult_ = device_->readState(keyState_);
    for (int attempt = 0; attempt < kMaxReacquisitions && (lastResult_ == kInputLost || lastResult_ == kNotAcquired);
         ++attempt) {
        lastResult_ = device_->acquire();
        if (lastResult_ < 0) {
            return;
        }
        lastResult_ = device_->readState(keyState_);
    }
}

void KeyboardPoller::report(std::string_view text) {
    boxes_.show(text, caption_, MessageIcon::None);
}
