#pragma once

#include "input/KeyboardDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class MessageBoxes;

// One DirectInput keyboard read by polling: open it, read all 256 key bytes,
// acquire it again when the system took it away, and after every successful
// read call onKeyState, the subclass's reaction. A poller is used by one
// thread at a time: opened before its driving thread starts, or opened,
// updated and closed by that thread alone.
class KeyboardPoller {
public:
    static constexpr std::string_view kCreateInputFailed = "Error - DirectInputCreate";
    static constexpr std::string_view kCreateDeviceFailed = "Error - DI - CreateDevice";
    static constexpr std::string_view kSetDataFormatFailed = "Error - DI - SetDataFormat";
    static constexpr std::string_view kSetCooperativeLevelFailed = "Error - DI - SetCooperativeLevel";
    static constexpr std::string_view kAcquireFailed = "Error - DI - Acquire Keyboard";

    // A device that keeps slipping away is acquired at most this many times in
    // one read; the read then counts as failed and the next update tries again.
    static constexpr int kMaxReacquisitions = 3;

    // Failures are shown in `boxes` with `caption`, the executable's base name
    // (the standard box's caption, since the program has no title string).
    KeyboardPoller(KeyboardApi& api, MessageBoxes& boxes, std::string caption);
    virtual ~KeyboardPoller(); // closes
    KeyboardPoller(const KeyboardPoller&) = delete;
    KeyboardPoller& operator=(const KeyboardPoller&) = delete;

    // Opens the system keyboard for `window`; true once it is acquired. A failed
    // step shows its one message and keeps what the earlier steps created until close().
    bool open(NativeWindow window, bool foreground, bool exclusive);
    // Unacquires and releases the device, then releases the DirectInput object.
    void close();
    // One read; after a successful one, onKeyState(). Does nothing unless open.
    void update();

    [[nodiscard]] const KeyStates& keyState() const { return keyState_; }
    // The result of the last DirectInput call made by open() or a read.
    [[nodiscard]] int32_t lastResult() const { return lastResult_; }
    [[nodiscard]] bool opened() const { return opened_; }

protected:
    // Runs after every successful read, on the thread that called update().
    virtual void onKeyState() {}

private:
    void poll();
    void report(std::string_view text);

    KeyboardApi& api_;
    MessageBoxes& boxes_;
    std::string caption_;

    std::unique_ptr<InputSystem> directInput_;
    std::unique_ptr<KeyboardDevice> device_; // after directInput_: released first
    KeyStates keyState_{};
    int32_t lastResult_ = 0;
    bool opened_ = false;
};
