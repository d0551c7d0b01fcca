#pragma once

#include "common/win32/WideText.h"
#include "common/win32/WindowsApi.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// Has Wine manage the windows of the programs started from now on itself (no window manager runs).
void useWineWindowsWithoutManager();

// The text of a window or control, also of another process (WM_GETTEXT is
// carried across processes); empty when the window does not answer in time.
[[nodiscard]] std::string windowText(HWND window);
// Sets a control's text the way typing would end (WM_SETTEXT; an edit then notifies EN_CHANGE).
bool setWindowText(HWND window, std::string_view text);
// Presses a button: BM_CLICK is posted, so a click that opens a modal dialog does not block the test.
bool clickButton(HWND button);
[[nodiscard]] bool isVisible(HWND window);

// A dialog window (class #32770) of another process as the user sees it.
struct DialogView {
    HWND window = nullptr;
    std::string caption;
    std::string text; // a message box's text (its static control 0xFFFF); all static texts for other dialogs
};

// The visible dialog windows of the process, topmost first.
[[nodiscard]] std::vector<HWND> visibleDialogsOf(DWORD processId);
// The process's main trainer window (the dialog holding the entry list), visible.
[[nodiscard]] HWND findMainWindow(DWORD processId);
// The process's hotkey capture dialog (the one holding "Edit now"), visible.
[[nodiscard]] HWND findHotkeyDialog(DWORD processId);
// Any other visible dialog of the process: a message box or the About box.
[[nodiscard]] std::optional<DialogView> findBox(DWORD processId);

[[nodiscard]] std::optional<DialogView> waitForBox(DWORD processId, std::chrono::milliseconds timeout);
[[nodiscard]] HWND waitForMainWindow(DWORD processId, std::chrono::milliseconds timeout);
// Waits until the window is destroyed or hidden.
[[nodiscard]] bool waitGone(HWND window, std::chrono::milliseconds timeout);
// Presses the box's OK button and waits until the box is gone.
[[nodiscard]] bool pressOk(const DialogView& box, std::chrono::milliseconds timeout);

// The visible top-level window of the process (the game's window).
[[nodiscard]] HWND findTopWindow(DWORD processId);
// Gives `window` the keyboard focus and waits until it is the foreground window.
[[nodiscard]] bool focusWindow(HWND window, std::chrono::milliseconds timeout);

} // namespace e2e
