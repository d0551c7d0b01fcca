#pragma once

#include "input/KeyboardDevice.h"

#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

// A scripted DirectInput keyboard. Every call is recorded by name in order;
// results come from the script (0 where nothing is scripted). A read takes the
// next scripted read, or, when none is left, succeeds with the keys in `held`.
// Safe to use from the thread that drives the poller while a test watches.
class FakeKeyboard final : public KeyboardApi {
public:
    struct Read {
        int32_t result = 0;
        std::vector<uint8_t> down; // scan codes down; the state is filled only when result >= 0
    };

    // --- script ---
    int32_t createInputResult = 0;
    bool createInputFills = true; // whether the object exists after createInput, whatever the result
    int32_t createDeviceResult = 0;
    bool createDeviceFills = true;
    int32_t setFormatResult = 0;
    int32_t setLevelResult = 0;

    void scriptAcquire(std::initializer_list<int32_t> results) {
        std::lock_guard lock(mutex_);
        acquireResults_.insert(acquireResults_.end(), results);
    }
    void scriptRead(Read read) {
        std::lock_guard lock(mutex_);
        reads_.push_back(std::move(read));
    }
    void hold(std::vector<uint8_t> down) {
        std::lock_guard lock(mutex_);
        held_ = std::move(down);
    }

    // --- record ---
    [[nodiscard]] std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<std::string> takeCalls() {
        std::lock_guard lock(mutex_);
        return std::exchange(calls_, {});
    }
    NativeWindow levelWindow = 0;
    uint32_t levelFlags = 0;

    int32_t createInput(std::unique_ptr<InputSystem>& input) override {
        record("DirectInputCreate");
        if (createInputFills) {
            input = std::make_unique<System>(*this);
        }
        return createInputResult;
    }

private:
    class Device final : public KeyboardDevice {
    public:
        explicit Device(FakeKeyboard& owner) : owner_(owner) {}
        ~Device() override { owner_.record("Release device"); }
        int32_t setKeyboardFormat() override {
            owner_.record("SetDataFormat");
            return owner_.setFormatResult;
        }
        int32_t setCooperativeLevel(NativeWindow window, uint32_t flags) override {
            owner_.record("SetCooperativeLevel");
            owner_.levelWindow = window;
            owner_.levelFlags = flags;
            return owner_.setLevelResult;
        }
        int32_t acquire() override { return owner_.nextAcquire(); }
        int32_t readState(KeyStates& state) override { return owner_.nextRead(state); }
        void unacquire() override { owner_.record("Unacquire"); }

    private:
        FakeKeyboard& owner_;
    };

    class System final : public InputSystem {
    public:
        explicit System(FakeKeyboard& owner) : owner_(owner) {}
        ~System() override { owner_.record("Release input"); }
        int32_t createKeyboard(std::unique_ptr<KeyboardDevice>& device) override {
            owner_.record("CreateDevice");
            if (owner_.createDeviceFills) {
                device = std::make_unique<Device>(owner_);
            }
            return owner_.createDeviceResult;
        }

    private:
        FakeKeyboard& owner_;
    };

    void record(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    int32_t nextAcquire() {
        std::lock_guard lock(mutex_);
        calls_.emplace_back("Acquire");
        if (acquireResults_.empty()) {
            return 0;
        }
        const int32_t result = acquireResults_.front();
        acquireResults_.pop_front();
        return result;
    }
    int32_t nextRead(KeyStates& state) {
        std::lock_guard lock(mutex_);
        calls_.emplace_back("GetDeviceState");
        Read read{0, held_};
        if (!reads_.empty()) {
            read = std::move(reads_.front());
            reads_.pop_front();
        }
        if (read.result >= 0) {
            state.fill(0);
            for (const uint8_t code : read.down) {
                state[code] = 0x80;
            }
        }
        return read.result;
    }

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::deque<int32_t> acquireResults_;
    std::deque<Read> reads_;
    std::vector<uint8_t> held_;
};
