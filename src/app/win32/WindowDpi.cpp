#include "app/win32/WindowDpi.h"

#include <cstdint>

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

// Looked up at run time: the call is missing before Windows 10 1607.
GetDpiForWindowFn getDpiForWindow() {
    static const GetDpiForWindowFn found = [] {
        const HMODULE user32 = GetModuleHandleW(L"user32.dll");
        const FARPROC proc = user32 != nullptr ? GetProcAddress(user32, "GetDpiForWindow") : nullptr;
        return reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<std::uintptr_t>(proc));
    }();
    return found;
}

} // namespace

int windowDpi(HWND window) {
    if (const GetDpiForWindowFn forWindow = getDpiForWindow()) {
        if (const UINT dpi = forWindow(window); dpi != 0) {
            return static_cast<int>(dpi);
        }
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : 96;
}
