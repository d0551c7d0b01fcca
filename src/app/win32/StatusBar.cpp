#include "app/win32/StatusBar.h"

#include "app/res/resource.h"
#include "app/win32/WindowDpi.h"
#include "common/win32/WideText.h"

#include <commctrl.h>

namespace {

// The window `by` pixels taller (or shorter), its top left corner where it is.
void growWindow(HWND window, int by) {
    RECT r{};
    if (GetWindowRect(window, &r)) {
        SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + by,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

} // namespace

StatusBar::StatusBar(HWND dialog, UiQueue& queue) : dialog_(dialog), queue_(queue) {
    // Tool tips show the whole text where the bar cuts it (a long reason of the system's).
    bar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | CCS_BOTTOM | SBT_TOOLTIPS, 0, 0, 0, 0, dialog,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_STATUS)), GetModuleHandleW(nullptr),
                           nullptr);
    if (bar_ != nullptr) {
        SendMessageW(bar_, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    }
    dpi_ = windowDpi(dialog);
}

void StatusBar::set(std::string text) {
    if (!queue_.onUiThread()) {
        queue_.post([this, text = std::move(text)] { setNow(text); });
        return;
    }
    setNow(text);
}

void StatusBar::setNow(const std::string& text) {
    if (bar_ == nullptr) {
        return;
    }
    const std::wstring wideText = wide(text);
    SendMessageW(bar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(wideText.c_str()));
    SendMessageW(bar_, SB_SETTIPTEXTW, 0, reinterpret_cast<LPARAM>(wideText.c_str()));
    if (text.empty() && grownBy_ != 0) {
        ShowWindow(bar_, SW_HIDE);
        growWindow(dialog_, -grownBy_);
        grownBy_ = 0;
    } else if (!text.empty() && grownBy_ == 0) {
        // The bar takes its height from its font when it lays itself out.
        SendMessageW(bar_, WM_SIZE, 0, 0);
        RECT r{};
        GetWindowRect(bar_, &r);
        grownBy_ = r.bottom - r.top;
        growWindow(dialog_, grownBy_);
        ShowWindow(bar_, SW_SHOWNA);
        fit();
    }
}

void StatusBar::fit() {
    if (bar_ == nullptr || grownBy_ == 0) {
        return;
    }
    // After a change of display the dialog has a font of the new size by the time it is resized.
    const auto font = static_cast<WPARAM>(SendMessageW(dialog_, WM_GETFONT, 0, 0));
    if (static_cast<WPARAM>(SendMessageW(bar_, WM_GETFONT, 0, 0)) != font) {
        SendMessageW(bar_, WM_SETFONT, font, FALSE);
    }
    SendMessageW(bar_, WM_SIZE, 0, 0);
}

void StatusBar::changeDpi(int dpi) {
    if (dpi > 0 && dpi_ > 0) {
        grownBy_ = MulDiv(grownBy_, dpi, dpi_);
    }
    dpi_ = dpi;
}
