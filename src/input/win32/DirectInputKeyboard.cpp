#include "input/win32/DirectInputKeyboard.h"

#include "common/win32/WindowsApi.h"

// Version 3 of the interfaces and structures; the A interfaces are named explicitly.
#define DIRECTINPUT_VERSION 0x0300
#include <dinput.h>

namespace {

class DirectInputDevice final : public KeyboardDevice {
public:
    explicit DirectInputDevice(IDirectInputDeviceA* device) : device_(device) {}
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

private:
    IDirectInputDeviceA* device_;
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
