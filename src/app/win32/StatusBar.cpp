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

void StatusBar::show(std::string_view text) {
    if (!queue_.onUiThread()) {
        queue_.post([this, copy = std::string(text)] { showNow(copy); });
        return;
    }
    showNow(std::string(text));
}

void StatusBar::clear() {
    if (!queue_.onUiThread()) {
        queue_.post([this] { clearNow(); });
        return;
    }
    clearNow();
}

void StatusBar::showNow(const std::string& text) {
    if (bar_ == nullptr) {
        return;
    }
    const std::wstring wideText = wide(text);
    SendMessageW(bar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(wideText.c_str()));
    SendMessageW(bar_, SB_SETTIPTEXTW, 0, reinterpret_cast<LPARAM>(wideText.c_str()));
    if (grownBy_ != 0) {
        return;
    }
    // The bar takes its height from its font when it lays itself out.
    SendMessageW(bar_, WM_SIZE, 0, 0);
    RECT r{};
    GetWindowRect(bar_, &r);
    grownBy_ = r.bottom - r.top;
    growWindow(dialog_, grownBy_);
    ShowWindow(bar_, SW_SHOWNA);
    fit();
}

void StatusBar::clearNow() {
    if (bar_ == nullptr || grownBy_ == 0) {
        return;
    }
    ShowWindow(bar_, SW_HIDE);
    SendMessageW(bar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L""));
    growWindow(dialog_, -grownBy_);
    grownBy_ = 0;
}

void StatusBar::fit() {
    if (bar_ != nullptr && grownBy_ != 0) {
        SendMessageW(bar_, WM_SIZE, 0, 0);
    }
}

void StatusBar::changeDpi(int dpi) {
    if (dpi <= 0 || dpi == dpi_) {
        return;
    }
    grownBy_ = MulDiv(grownBy_, dpi, dpi_);
    dpi_ = dpi;
    // The dialog's font for the new display exists once the system has handled the change.
    queue_.post([this] {
        if (bar_ != nullptr) {
            SendMessageW(bar_, WM_SETFONT, SendMessageW(dialog_, WM_GETFONT, 0, 0), FALSE);
            fit();
        }
    });
}
