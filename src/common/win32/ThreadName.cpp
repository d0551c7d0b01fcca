#include "common/ThreadName.h"

#include "common/win32/WindowsApi.h"

#include <string>

void nameCurrentThread(const char* name) {
    // SetThreadDescription exists from Windows 10 on: look it up, do without it elsewhere.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) {
        return;
    }
    const auto setDescription =
        reinterpret_cast<SetDescription>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
    if (setDescription == nullptr) {
        return;
    }
    const std::wstring wide(name, name + std::char_traits<char>::length(name)); // ASCII names only
    static_cast<void>(setDescription(GetCurrentThread(), wide.c_str()));
}
