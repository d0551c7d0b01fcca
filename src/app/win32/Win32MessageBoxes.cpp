#include "app/win32/Win32MessageBoxes.h"

#include "common/win32/WideText.h"

namespace {

UINT iconFlags(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error: return MB_ICONERROR;
    case MessageIcon::Information: return MB_ICONINFORMATION;
    case MessageIcon::None: break;
    }
    return 0;
}

BOOL CALLBACK pressOk(HWND window, LPARAM) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (std::wstring_view(className) == L"#32770") {
        PostMessageW(window, WM_COMMAND, IDOK, 0);
    }
    return TRUE;
}

} // namespace

void Win32MessageBoxes::show(std::string_view text, std::string_view caption, MessageIcon icon) {
    if (closing_) {
        return;
    }
    const DWORD thread = GetCurrentThreadId();
    {
        std::lock_guard lock(mutex_);
        threads_.insert(thread);
    }
    MessageBoxW(owner_, wide(text).c_str(), wide(caption).c_str(), MB_OK | iconFlags(icon));
    std::lock_guard lock(mutex_);
    threads_.erase(thread);
}

void Win32MessageBoxes::closeBoxes() {
    closing_ = true;
    std::lock_guard lock(mutex_);
    for (const DWORD thread : threads_) {
        EnumThreadWindows(thread, pressOk, 0);
    }
}
