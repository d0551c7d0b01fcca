#pragma once

#include <string_view>

// The hotkey capture dialog as a capture run sees it. Texts are UTF-8.
//
// Every call comes from the capture run's own thread. An implementation must
// not wait for the user-interface thread (post the request, do not send it):
// that thread may be joining the run at that very moment, when the dialog
// ends, and a call that waits for it would never return.
class CaptureView {
public:
    virtual ~CaptureView() = default;
    // Shows or hides both the "Edit now" and the OK button.
    virtual void showButtons(bool visible) = 0;
    // Sets the text of the key box.
    virtual void setKeysText(std::string_view text) = 0;
};
