#include "input/CapturePoller.h"

#include "input/CaptureView.h"
#include "input/KeyNames.h"

#include <utility>

CapturePoller::CapturePoller(KeyboardApi& api, MessageBoxes& boxes, std::string caption, HotkeyBinding& binding,
                             CaptureView& view)
    : KeyboardPoller(api, boxes, std::move(caption)), binding_(binding), view_(view) {}

void CapturePoller::onKeyState() {
    text_.clear();
    binding_.count = 0;
    // Scan codes first, then the controller's keys: ascending key codes.
    for (KeyCode code = 0; code < kKeyCodeEnd; ++code) {
        if (!isDown(code)) {
            continue;
        }
        // More keys down than a binding holds: the binding keeps the first seven
        // in ascending order, while the text still names every key down. Nothing
        // is written past the binding's seven places.
        if (binding_.count < HotkeyBinding::kMaxKeys) {
            binding_.keys[binding_.count] = code;
            ++binding_.count;
        }
        text_ += ' ';
        text_ += keyName(code);
        text_ += ' ';
    }
    view_.setKeysText(text_);
}
