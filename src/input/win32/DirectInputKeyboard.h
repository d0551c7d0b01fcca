#pragma once

#include "input/KeyboardDevice.h"

// The system keyboard through DirectInput 3 (DirectInputCreateA, version
// 0x0300, GUID_SysKeyboard, c_dfDIKeyboard), with buffered key events that
// set an event of the device's own. Each object releases its COM interface
// when destroyed.
class DirectInputKeyboard final : public KeyboardApi {
public:
    [[nodiscard]] int32_t createInput(std::unique_ptr<InputSystem>& input) override;
};
