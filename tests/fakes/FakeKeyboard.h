#pragma once

#include "fakes/ManualClock.h"
#include "input/KeyboardDevice.h"

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

// A scripted DirectInput keyboard. Every call is recorded by name in order;
// results come from the script (0 where nothing is scripted). A read of the
// whole state takes the next scripted read, or, when none is left, succeeds
// with the keys down. press() and release() change the keys down and buffer
// their event, as a real keyboard does, up to the buffer's size (the newest
// are lost beyond it and the next read of events reports the overflow); each
// signals the device's wake-up. A wait returns at once when not given a clock
// (Input if signalled since the last wait, else TimedOut); with a ManualClock
// it lasts until a signal, a stop or the clock's time is up.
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
    int32_t bufferEventsResult = 0;
    size_t bufferCapacity = 0; // 0: as many events as the poller asked for
    ManualClock* clock = nullptr; // set before the device is waited on

    void scriptAcquire(std::initializer_list<int32_t> results) {
        std::lock_guard lock(mutex_);
        acquireResults_.insert(acquireResults_.end(), results);
    }
    void scriptRead(Read read) {
        std::lock_guard lock(mutex_);
        reads_.push_back(std::move(read));
    }
    // The keys down from now on, with no event (as if they went down unseen).
    void hold(std::vector<uint8_t> down) {
        std::lock_guard lock(mutex_);
        held_ = std::move(down);
    }
    void press(uint8_t code) { event(code, true); }
    void pressTogether(std::initializer_list<uint8_t> codes) { events(codes, true); }
    void release(uint8_t code) { event(code, false); }
    // The next read of events fails with `result` and loses the buffered events.
    void scriptEventRead(int32_t result) {
        std::lock_guard lock(mutex_);
        eventReads_.push_back(result);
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
    uint32_t bufferedEvents = 0; // as the poller asked
    // The timeouts of the waits so far, in milliseconds.
    [[nodiscard]] std::vector<int64_t> waits() const {
        std::lock_guard lock(mutex_);
        return waits_;
    }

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
        int32_t bufferEvents(uint32_t events) override {
            owner_.record("BufferEvents");
            std::lock_guard lock(owner_.mutex_);
            owner_.bufferedEvents = events;
            return owner_.bufferEventsResult;
        }
        int32_t readEvents(std::span<KeyEvent> out, size_t& count) override { return owner_.nextEvents(out, count); }
        InputWait waitForInput(std::chrono::milliseconds timeout, const std::stop_token& stop) override {
            return owner_.wait(timeout, stop);
        }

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
    void event(uint8_t code, bool down) { events({code}, down); }
    // The events go into the buffer under one lock and wake the reader once,
    // so that a reader on another thread takes them in one read.
    void events(std::initializer_list<uint8_t> codes, bool down) {
        {
            std::lock_guard lock(mutex_);
            for (const uint8_t code : codes) {
                std::erase(held_, code);
                if (down) {
                    held_.push_back(code);
                }
                const size_t capacity = bufferCapacity != 0 ? bufferCapacity : bufferedEvents;
                if (pending_.size() < capacity) {
                    pending_.push_back(KeyEvent{code, down});
                } else {
                    overflowed_ = true;
                }
            }
            signalled_ = true;
        }
        if (clock != nullptr) {
            clock->wake();
        }
    }
    int32_t nextEvents(std::span<KeyEvent> out, size_t& count) {
        std::lock_guard lock(mutex_);
        calls_.emplace_back("GetDeviceData");
        count = 0;
        if (!eventReads_.empty()) {
            const int32_t result = eventReads_.front();
            eventReads_.pop_front();
            pending_.clear();
            return result;
        }
        count = std::min(out.size(), pending_.size());
        std::copy_n(pending_.begin(), count, out.begin());
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
        // The overflow is reported with the read that empties the buffer.
        const bool overflowed = overflowed_ && pending_.empty();
        overflowed_ = overflowed_ && !overflowed;
        return overflowed ? kBufferOverflow : 0;
    }
    InputWait wait(std::chrono::milliseconds timeout, const std::stop_token& stop) {
        {
            std::lock_guard lock(mutex_);
            waits_.push_back(timeout.count());
            if (clock == nullptr) {
                return std::exchange(signalled_, false) ? InputWait::Input : InputWait::TimedOut;
            }
        }
        const auto woken = clock->wait(timeout, stop, [this] {
            std::lock_guard lock(mutex_);
            return std::exchange(signalled_, false);
        });
        return woken == ManualClock::Woken::Stopped ? InputWait::Stopped
               : woken == ManualClock::Woken::Early ? InputWait::Input
                                                    : InputWait::TimedOut;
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
    std::deque<int32_t> eventReads_;
    std::deque<KeyEvent> pending_;
    bool overflowed_ = false;
    bool signalled_ = false;
    std::vector<int64_t> waits_;
};
