#include "input/linux/KeyboardNotices.h"

#include "input/KeyboardPoller.h"

void KeyboardNotices::show(std::string_view text, std::string_view caption, MessageIcon icon) {
    boxes_.show(said(text), caption, icon);
}

std::string KeyboardNotices::said(std::string_view text) {
    if (text == KeyboardPoller::kCreateDeviceFailed) {
        return std::string(text) +
               ": no keyboard to follow (no X display, and no keyboard under /dev/input that this user may read; "
               "a user in the group \"input\" may read them). Hotkeys come from game controllers only.";
    }
    return std::string(text);
}
