#pragma once

#include "model/WindowServices.h"

#include <string>
#include <string_view>

// What the hotkey poller reports, said for trainer-run: the poller's texts
// name the DirectInput call that failed, which on Linux means that there was
// no keyboard to follow. Such a text keeps its name and says why and what to
// do; every other text passes as it is.
class KeyboardNotices final : public MessageBoxes {
public:
    explicit KeyboardNotices(MessageBoxes& boxes) : boxes_(boxes) {}

    void show(std::string_view text, std::string_view caption, MessageIcon icon) override;

    // The text the player reads for one of the poller's.
    [[nodiscard]] static std::string said(std::string_view text);

private:
    MessageBoxes& boxes_;
};
