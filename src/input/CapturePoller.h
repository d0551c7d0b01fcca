#pragma once

#include "input/KeyboardPoller.h"
#include "model/EntryTypes.h"

#include <string>

class CaptureView;

// The keyboard poller of a capture run: each successful read makes the
// binding being edited the set of keys down, in ascending scan-code order,
// and shows their names in the key box.
class CapturePoller final : public KeyboardPoller {
public:
    // `binding` and `view` outlive the poller; see CaptureThread for who may touch `binding` when.
    CapturePoller(KeyboardApi& api, MessageBoxes& boxes, std::string caption, HotkeyBinding& binding,
                  CaptureView& view);

protected:
    void onKeyState() override;

private:
    HotkeyBinding& binding_;
    CaptureView& view_;
    std::string text_; // kept between reads so that a read allocates nothing once it has grown
};
