#pragma once

#include "input/KeyboardDevice.h"

#include <cstdint>
#include <memory>
#include <string>

// trainer-run's keyboard behind the seam the pollers know from DirectInput:
// each device created follows the X display's raw key events (XRawKeys) and
// the evdev keyboards it may read (EvdevKeyboards), on a connection and
// descriptors of its own, so that the hotkey thread and a capture run each
// have theirs. A device is made when either source is there.
class LinuxKeyboard final : public KeyboardApi {
public:
    // No display and no keyboard that can be read: createKeyboard fails with this (E_FAIL).
    static constexpr int32_t kNoKeyboard = static_cast<int32_t>(0x80004005U);

    // `display`: the X display to follow (empty: $DISPLAY's); `inputDirectory`: where the evdev devices are.
    explicit LinuxKeyboard(std::string display = {}, std::string inputDirectory = "/dev/input");

    [[nodiscard]] int32_t createInput(std::unique_ptr<InputSystem>& input) override;

private:
    std::string display_;
    std::string inputDirectory_;
};
