#pragma once

#include "input/GamePads.h"
#include "input/KeyboardDevice.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

class MessageBoxes;
class TickClock;

// One DirectInput keyboard, followed key by key: open it with a buffer of key
// events that wakes the reading thread, take the events since the last read
// (acquiring the device again when the system took it away) and call
// onKeyState at every key that goes down, with the keys down at that moment,
// so that a key pressed and released between two reads still counts. The
// keys of a game controller, read elsewhere (PadPoller), join through
// setPadButtons. A poller is used by one thread at a time: opened before its
// driving thread starts, or opened, updated and closed by that thread alone.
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
    // Key events the device keeps between two reads: far more than two hands
    // make before the woken thread takes them.
    static constexpr uint32_t kBufferedEvents = 64;

    // Failures are shown in `boxes` with `caption`, the executable's base name
    // (the standard box's caption, since the program has no title string).
    KeyboardPoller(KeyboardApi& api, MessageBoxes& boxes, std::string caption);
    virtual ~KeyboardPoller(); // closes
    KeyboardPoller(const KeyboardPoller&) = delete;
    KeyboardPoller& operator=(const KeyboardPoller&) = delete;

    // Opens the system keyboard for `window`; true once it is acquired. A failed
    // step shows its one message and keeps what the earlier steps created until
    // close(). A device that keeps no events, or cannot wake the thread, is
    // still opened, and read whole at every update instead (followsEvents() false).
    bool open(NativeWindow window, bool foreground, bool exclusive);
    // Unacquires and releases the device, then releases the DirectInput object.
    void close();
    // Takes the key events since the last update: onKeyState at each key-down,
    // onKeyUp at each key-up. When events were lost (a full buffer, a device
    // taken away), reads the whole state instead and calls onKeyState. Without
    // events, one read of the whole state. Does nothing unless open.
    void update();
    // Takes the key events still waiting, then reads the whole key state again
    // (when open) and calls onKeyState, also for keys held with no new event;
    // a failed read calls nothing.
    void look();
    // Waits until a key event, `timeout` or a stop request; a keyboard that
    // does not wake the thread waits on `clock` instead. Stopped once a stop was requested.
    [[nodiscard]] InputWait waitForInput(std::chrono::milliseconds timeout, const std::stop_token& stop,
                                         TickClock& clock);
    // The keys down on the game controllers: onKeyState when one went down, else onKeyUp when one came up.
    void setPadButtons(PadButtons buttons);

    [[nodiscard]] bool isDown(KeyCode code) const;
    [[nodiscard]] const KeyStates& keyState() const { return keyState_; }
    [[nodiscard]] PadButtons padButtons() const { return pad_; }
    // The result of the last DirectInput call made by open() or a read.
    [[nodiscard]] int32_t lastResult() const { return lastResult_; }
    [[nodiscard]] bool opened() const { return opened_; }
    // Open, with key events that wake the waiting thread.
    [[nodiscard]] bool followsEvents() const { return opened_ && buffered_; }

protected:
    // Runs when a key went down, and after every whole read, on the thread that called update().
    virtual void onKeyState() {}
    // Runs when a key came up.
    virtual void onKeyUp() {}

private:
    void poll();
    // True when events were lost and the whole state was read in their place.
    bool readEvents();
    void readWhole();
    void report(std::string_view text);

    KeyboardApi& api_;
    MessageBoxes& boxes_;
    std::string caption_;

    std::unique_ptr<InputSystem> directInput_;
    std::unique_ptr<KeyboardDevice> device_; // after directInput_: released first
    KeyStates keyState_{};
    PadButtons pad_ = 0;
    std::array<KeyEvent, kBufferedEvents> events_{}; // kept, so that a read allocates nothing
    int32_t lastResult_ = 0;
    bool opened_ = false;
    bool buffered_ = false;
};
