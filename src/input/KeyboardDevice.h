#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>

// The system keyboard as the poller needs it of DirectInput, in our own types:
// the state of every key, and the key events in between with a wake-up on each.
// Every call hands back the platform's result code as it is (an HRESULT: 0
// done, negative failed); the poller applies the rules. Releasing an object is
// destroying it.

// A top-level window's handle (an HWND) carried as an integer.
using NativeWindow = std::uintptr_t;

// The whole key state, indexed by DirectInput scan code; nonzero = down.
using KeyStates = std::array<uint8_t, 256>;

// One key that went down or up, as the device's buffer keeps it.
struct KeyEvent {
    uint8_t code = 0; // scan code
    bool down = false;
};

// Results that mean the device must be acquired again before it can be read.
inline constexpr int32_t kInputLost = static_cast<int32_t>(0x8007001EU);
inline constexpr int32_t kNotAcquired = static_cast<int32_t>(0x8007000CU);
// A buffered read that succeeded, but the buffer had filled and lost the
// newest events since the last read (DI_BUFFEROVERFLOW).
inline constexpr int32_t kBufferOverflow = 1;

// What ended a wait for input.
enum class InputWait : uint8_t { Input, TimedOut, Stopped };

// Cooperative-level flags: one of foreground/background OR one of exclusive/non-exclusive.
inline constexpr uint32_t kCooperativeExclusive = 0x1;
inline constexpr uint32_t kCooperativeNonExclusive = 0x2;
inline constexpr uint32_t kCooperativeForeground = 0x4;
inline constexpr uint32_t kCooperativeBackground = 0x8;

// The system keyboard device (an IDirectInputDevice).
class KeyboardDevice {
public:
    virtual ~KeyboardDevice() = default;
    // Selects the standard keyboard data format: 256 one-byte keys, key i at byte i.
    [[nodiscard]] virtual int32_t setKeyboardFormat() = 0;
    [[nodiscard]] virtual int32_t setCooperativeLevel(NativeWindow window, uint32_t flags) = 0;
    [[nodiscard]] virtual int32_t acquire() = 0;
    // Fills `state` on success; kInputLost or kNotAcquired when it must be acquired again.
    [[nodiscard]] virtual int32_t readState(KeyStates& state) = 0;
    virtual void unacquire() = 0;

    // Keeps up to `events` key events between two reads (DIPROP_BUFFERSIZE) and has
    // each signal the device's own wake-up object (SetEventNotification); before acquiring.
    [[nodiscard]] virtual int32_t bufferEvents(uint32_t events) = 0;
    // Takes up to out.size() buffered events, oldest first, and their number
    // into `count` (0 when the result is negative); kBufferOverflow when events were lost.
    [[nodiscard]] virtual int32_t readEvents(std::span<KeyEvent> out, size_t& count) = 0;
    // Waits until the device signals input, `timeout` passes or a stop is
    // requested, whichever comes first. Only after bufferEvents succeeded.
    [[nodiscard]] virtual InputWait waitForInput(std::chrono::milliseconds timeout, const std::stop_token& stop) = 0;
};

// The DirectInput object, which creates the keyboard device.
class InputSystem {
public:
    virtual ~InputSystem() = default;
    // Creates the system keyboard device; `device` may be filled even when the result is not 0.
    [[nodiscard]] virtual int32_t createKeyboard(std::unique_ptr<KeyboardDevice>& device) = 0;
};

// The entry point: creates the DirectInput object (interface version 3).
class KeyboardApi {
public:
    virtual ~KeyboardApi() = default;
    // `input` may be filled even when the result is not 0.
    [[nodiscard]] virtual int32_t createInput(std::unique_ptr<InputSystem>& input) = 0;
};
