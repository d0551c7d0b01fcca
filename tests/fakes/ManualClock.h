#pragma once

#include "common/TickClock.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>

// A tick count that only the test moves. sleep() records the call and then
// either moves the time on by itself (`advanceOnSleep`, for runs that should
// go straight through) or waits until the test has advanced the time past the
// end of the sleep or a stop is requested (lock-step runs of a real thread).
class ManualClock final : public TickClock {
public:
    explicit ManualClock(uint32_t start, bool advanceOnSleep = false)
        : time_(start), advanceOnSleep_(advanceOnSleep) {}

    [[nodiscard]] uint32_t now() override {
        std::lock_guard lock(mutex_);
        return time_;
    }

    [[nodiscard]] bool sleep(std::chrono::milliseconds duration, std::stop_token stop) override {
        return wait(duration, stop, [] { return false; }) == Woken::TimeOver;
    }

    enum class Woken { TimeOver, Early, Stopped };
    // A sleep that also ends once `early()` is true (it is asked whenever the
    // clock moves or wake() is called); sleep() is this with nothing to end it early.
    Woken wait(std::chrono::milliseconds duration, const std::stop_token& stop, const std::function<bool()>& early) {
        // A stop callback and a plain condition variable: the stop-token waits of
        // condition_variable_any miss wake-ups with the mingw runtime under Wine.
        // Constructed before the lock is taken, as it runs at once on a stop already requested.
        const std::stop_callback onStop(stop, [this] {
            { std::lock_guard lock(mutex_); }
            changed_.notify_all();
        });
        std::unique_lock lock(mutex_);
        ++sleeps_;
        const uint32_t end = time_ + static_cast<uint32_t>(duration.count());
        changed_.notify_all();
        if (advanceOnSleep_) {
            if (stop.stop_requested()) {
                return Woken::Stopped;
            }
            if (early()) {
                return Woken::Early;
            }
            time_ = end;
            return Woken::TimeOver;
        }
        // Wrap-around safe: the sleep is over once `end` is not ahead of the time.
        bool wokenEarly = false;
        changed_.wait(lock, [&] {
            wokenEarly = !stop.stop_requested() && early();
            return stop.stop_requested() || wokenEarly || static_cast<int32_t>(time_ - end) >= 0;
        });
        return stop.stop_requested() ? Woken::Stopped : wokenEarly ? Woken::Early : Woken::TimeOver;
    }
    // Has a wait in progress ask its `early` again.
    void wake() {
        { std::lock_guard lock(mutex_); }
        changed_.notify_all();
    }

    void advance(uint32_t ms) {
        {
            std::lock_guard lock(mutex_);
            time_ += ms;
        }
        changed_.notify_all();
    }
    void set(uint32_t time) {
        {
            std::lock_guard lock(mutex_);
            time_ = time;
        }
        changed_.notify_all();
    }

    [[nodiscard]] int sleeps() const {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }
    // Blocks until `count` sleeps have begun in all.
    void waitForSleeps(int count) const {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return sleeps_ >= count; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    uint32_t time_;
    bool advanceOnSleep_;
    int sleeps_ = 0;
};
