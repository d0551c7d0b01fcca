#include "input/win32/XInputPads.h"

#include <xinput.h>

#include <cwchar>

namespace {

// XInput's button bits are the pad keys' (GamePads.h), but for the two it
// does not use, which carry the triggers.
constexpr PadButtons kTriggerBits = 0x0C00;
constexpr PadButtons kLeftTrigger = 0x0400;
constexpr PadButtons kRightTrigger = 0x0800;

} // namespace

XInputPads::XInputPads() {
    // By its full path in the system folder: a DLL of that name beside the
    // trainer, or in the current folder, is not the system's.
    constexpr const wchar_t* kNames[] = {L"\\xinput1_4.dll", L"\\xinput1_3.dll", L"\\xinput9_1_0.dll"};
    wchar_t path[MAX_PATH + 16];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return;
    }
    for (const wchar_t* name : kNames) {
        std::wcscpy(path + length, name);
        library_.reset(LoadLibraryW(path));
        if (library_) {
            break;
        }
    }
    if (library_) {
        getState_ = reinterpret_cast<GetState>(
            reinterpret_cast<void*>(GetProcAddress(library_.get(), "XInputGetState")));
    }
}

std::optional<PadButtons> XInputPads::read(int slot) {
    XINPUT_STATE state{};
    if (getState_ == nullptr || getState_(static_cast<DWORD>(slot), &state) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    const XINPUT_GAMEPAD& pad = state.Gamepad;
    auto buttons = static_cast<PadButtons>(pad.wButtons & ~kTriggerBits);
    if (pad.bLeftTrigger > kTriggerThreshold) {
        buttons |= kLeftTrigger;
    }
    if (pad.bRightTrigger > kTriggerThreshold) {
        buttons |= kRightTrigger;
    }
    return buttons;
}
