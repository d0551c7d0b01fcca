#include "input/KeyboardPoller.h"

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
}

void KeyboardPoller::update() {
    if (!opened_ || device_ == nullptr) {
        return;
    }
    poll();
    if (lastResult_ >= 0) {
        onKeyState();
    }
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
