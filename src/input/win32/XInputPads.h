#pragma once

#include "common/UniqueHandle.h"
#include "common/win32/WindowsApi.h"
#include "input/GamePads.h"

// The game controllers through the system's XInput DLL, loaded at run time
// (xinput1_4.dll, else xinput1_3.dll, else xinput9_1_0.dll): the runtime does
// not import it, so a system without one still starts, only without
// controllers. XInputGetState may be called from several threads at once, so
// one object serves the hotkey thread and a capture run together.
class XInputPads final : public GamePads {
public:
    // A trigger counts as down past this much of its travel (0 to 255).
    static constexpr uint8_t kTriggerThreshold = 128;

    XInputPads();

    [[nodiscard]] bool available() const override { return getState_ != nullptr; }
    [[nodiscard]] std::optional<PadButtons> read(int slot) override;

private:
    using GetState = DWORD(WINAPI*)(DWORD, void*);

    UniqueHandle<HMODULE, &::FreeLibrary> library_;
    GetState getState_ = nullptr;
};
