/*
 * Puts the keyboard interfaces on top of DirectInput's COM objects, passing result codes through.
 * createInput makes the system object, which makes the keyboard device; each wrapper owns one COM
 * reference and releases it in its destructor. For buffered input, bufferEvents sets the buffer
 * size and creates two events, one signalled by the device and one by a stop request; waitForInput
 * sleeps on both, and readEvents takes what the buffer holds.
 */
#include "input/win32/DirectInputKeyboard.h"

#include "common/UniqueHandle.h"
#include "common/win32/WindowsApi.h"

// Version 3 of the interfaces and structures; the A interfaces are named explicitly.
#define DIRECTINPUT_VERSION 0x0300
#include <dinput.h>

#include <algorithm>

namespace {

using EventHandle = UniqueHandle<HANDLE, &::CloseHandle>;

class DirectInputDevice final : public KeyboardDevice {
public:
    explicit DirectInputDevice(IDirectInputDeviceA* device) : device_(device) {}
    // The device lets go of the wake-up event when released; the events close after this body.
    ~DirectInputDevice() override { device_->Release(); }
    DirectInputDevice(const DirectInputDevice&) = delete;
    DirectInputDevice& operator=(const DirectInputDevice&) = delete;

    int32_t setKeyboardFormat() override { return device_->SetDataFormat(&c_dfDIKeyboard); }
    int32_t setCooperativeLevel(NativeWindow window, uint32_t flags) override {
        return device_->SetCooperativeLevel(reinterpret_cast<HWND>(window), flags);
    }
    int32_t acquire() override { return device_->Acquire(); }
    int32_t readState(KeyStates& state) override {
        return device_->GetDeviceState(static_cast<DWORD>(state.size()), state.data());
    }
    void unacquire() override { static_cast<void>(device_->Unacquire()); }

    int32_t bufferEvents(uint32_t events) override {
        DIPROPDWORD size{};
        size.diph.dwSize = sizeof size;
        size.diph.dwHeaderSize = sizeof size.diph;
        size.diph.dwHow = DIPH_DEVICE;
        size.dwData = events;
        const HRESULT result = device_->SetProperty(DIPROP_BUFFERSIZE, &size.diph);
        if (result < 0) {
            return result;
        }
        // Auto-reset: one wake-up takes every event buffered until then.
        input_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        // The negative result makes KeyboardPoller::open go on without buffering and read the
        // whole state instead.
        if (!input_ || !stop_) {
            return E_OUTOFMEMORY;
        }
        return device_->SetEventNotification(input_.get());
    }
    int32_t readEvents(std::span<KeyEvent> out, size_t& count) override {
        // Version 3's object data (16 bytes), which a version-3 device expects.
        DIDEVICEOBJECTDATA data[64];
        // `taken` goes in as the room in `data` and comes back as the number of events copied; the
        // smaller size keeps writes to `out` in bounds, so a span of 10 takes at most 10.
        DWORD taken = static_cast<DWORD>(std::min(out.size(), std::size(data)));
        const HRESULT result = device_->GetDeviceData(sizeof data[0], data, &taken, 0);
        count = 0;
        if (result < 0) {
            return result;
        }
        for (DWORD i = 0; i < taken; ++i) {
            // dwOfs is the key's scan code, since key i sits at byte i of the keyboard format; the
            // high bit of dwData is set for a press and clear for a release.
            out[i] = KeyEvent{static_cast<uint8_t>(data[i].dwOfs), (data[i].dwData & 0x80) != 0};
        }
        count = taken;
        return result;
    }
    InputWait waitForInput(std::chrono::milliseconds timeout, const std::stop_token& stop) override {
        // When the stop was requested already, the callback runs at once in this constructor, so
        // the wait below ends immediately.
        const std::stop_callback onStop(stop, [this] { SetEvent(stop_.get()); });
        const HANDLE handles[] = {input_.get(), stop_.get()};
        // INFINITE itself would wait for ever, so the longest timeouts stop one short of it and
        // negative ones become 0.
        const auto ms = static_cast<DWORD>(std::clamp<int64_t>(timeout.count(), 0, INFINITE - 1));
        const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, ms);
        // Asked of the token first: a stop wins even when a key event ended the wait.
        if (stop.stop_requested()) {
            return InputWait::Stopped;
        }
        return woken == WAIT_OBJECT_0 ? InputWait::Input : InputWait::TimedOut;
    }

private:
    IDirectInputDeviceA* device_;
    EventHandle input_; // set by every key event (SetEventNotification)
    EventHandle stop_;  // set by a stop request during a wait
};

class DirectInputSystem final : public InputSystem {
public:
    explicit DirectInputSystem(IDirectInputA* input) : input_(input) {}
    ~DirectInputSystem() override { input_->Release(); }
    DirectInputSystem(const DirectInputSystem&) = delete;
    DirectInputSystem& operator=(const DirectInputSystem&) = delete;

    int32_t createKeyboard(std::unique_ptr<KeyboardDevice>& device) override {
        IDirectInputDeviceA* created = nullptr;
        const HRESULT result = input_->CreateDevice(GUID_SysKeyboard, &created, nullptr);
        // Wrapped whenever an object came back, whatever the result, so that its reference gets
        // released.
        if (created != nullptr) {
            device = std::make_unique<DirectInputDevice>(created);
        }
        return result;
    }

private:
    IDirectInputA* input_;
};

} // namespace

int32_t DirectInputKeyboard::createInput(std::unique_ptr<InputSystem>& input) {
    IDirectInputA* created = nullptr;
    const HRESULT result = DirectInputCreateA(GetModuleHandleW(nullptr), 0x0300, &created, nullptr);
    if (created != nullptr) {
        input = std::make_unique<DirectInputSystem>(created);
    }
    return result;
}
