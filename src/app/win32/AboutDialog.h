#pragma once

#include "common/win32/WindowsApi.h"

// The About box (template 100): names the tool the trainer was made with.
class AboutDialog {
public:
    // Runs the box modally over `owner`; OK, Enter, Esc and the close box end it.
    static void run(HWND owner);
};
