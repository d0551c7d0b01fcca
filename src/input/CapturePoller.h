#pragma once

#include "input/KeyboardPoller.h"
#include "model/EntryTypes.h"

#include <string>

class CaptureView;

// The keyboard poller of a capture run: every key that goes down or up, and
// every whole read, makes the binding being edited the set of keys down (the
// keyboard's and the game controller's), in ascending key-code order, and
// shows their names in the key box.
class CapturePoller final : public KeyboardPoller {
public:
    // `binding` and `view` outlive the poller; see CaptureThread for who may touch `binding` when.
    CapturePoller(KeyboardApi& api, MessageBoxes& boxes, std::string caption, HotkeyBinding& binding,
                  CaptureView& view);

protected:
    void onKeyState() override;
    void onKeyUp() override { onKeyState(); }

private:
    HotkeyBinding& binding_;
    CaptureView& view_;
    std::string text_; // kept between reads so that a read allocates nothing once it has grown
};
