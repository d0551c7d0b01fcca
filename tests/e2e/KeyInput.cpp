#include "e2e/KeyInput.h"

#include "common/win32/WindowsApi.h"

#include <algorithm>
#include <utility>

namespace e2e {

namespace {

// A key as a keyboard reports it: scan code and virtual key. Under Wine a
// KEYEVENTF_SCANCODE input reaches DirectInput but not the dialogs (Esc does
// nothing there), so the virtual key goes along.
bool sendKey(uint16_t scanCode, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(MapVirtualKeyW(scanCode, MAPVK_VSC_TO_VK));
    input.ki.wScan = scanCode;
    input.ki.dwFlags = down ? 0u : static_cast<DWORD>(KEYEVENTF_KEYUP);
    return SendInput(1, &input, sizeof input) == 1;
}

} // namespace

HeldKeys::HeldKeys(std::vector<uint16_t> scanCodes) : scanCodes_(std::move(scanCodes)) {
    for (const uint16_t code : scanCodes_) {
        allSent_ = sendKey(code, true) && allSent_;
    }
}

void HeldKeys::repeat() {
    if (!released_) {
        for (const uint16_t code : scanCodes_) {
            sendKey(code, true);
        }
    }
}

void HeldKeys::release() {
    if (released_) {
        return;
    }
    released_ = true;
    std::for_each(scanCodes_.rbegin(), scanCodes_.rend(), [](uint16_t code) { sendKey(code, false); });
}

bool tapKey(uint16_t scanCode) {
    const bool down = sendKey(scanCode, true);
    return sendKey(scanCode, false) && down;
}

} // namespace e2e
