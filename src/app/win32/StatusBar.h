#pragma once

#include "app/win32/UiQueue.h"
#include "model/WindowServices.h"

#include "common/win32/WindowsApi.h"

#include <string>

// The main window's status line: a status bar control (IDC_STATUS) along its
// bottom edge, hidden while there is nothing to say. Showing it makes the
// window taller by the bar's height and hiding it gives the height back, so
// the dialog template's layout stays as it is. A call from another thread is
// queued for the user-interface thread, which alone touches the control.
class StatusBar final : public StatusLine {
public:
    // Makes the hidden bar; user-interface thread.
    StatusBar(HWND dialog, UiQueue& queue);
    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;

    void show(std::string_view text) override { set(std::string(text)); }
    void clear() override { set({}); }

    // Keeps the bar along the bottom edge, in the dialog's font: the dialog's WM_SIZE.
    void fit();
    // The dialog moved to a display of `dpi`, and the system scaled it, the room of the bar too.
    void changeDpi(int dpi);

private:
    // Shows `text`, or hides the bar for an empty one.
    void set(std::string text);
    void setNow(const std::string& text);

    HWND dialog_;
    UiQueue& queue_;
    HWND bar_ = nullptr; // a child of the dialog, destroyed with it
    int dpi_ = 0;
    int grownBy_ = 0;    // pixels the window grew to make room for the bar; 0 while hidden
};
