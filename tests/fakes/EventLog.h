#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// One ordered record of what several fakes were asked, shared between them and
// safe to use from several threads. A threaded test waits here for an event
// instead of sleeping.
class EventLog {
public:
    void add(std::string event) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
        }
        changed_.notify_all();
    }
    [[nodiscard]] std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    [[nodiscard]] size_t count(const std::string& event) const {
        std::lock_guard lock(mutex_);
        return static_cast<size_t>(std::count(events_.begin(), events_.end(), event));
    }
    // Blocks until `event` has been recorded `times` times in all; false if
    // that has not happened within `limit` (a safety net against a hung test,
    // not a measurement).
    [[nodiscard]] bool waitFor(const std::string& event, size_t times = 1,
                               std::chrono::milliseconds limit = std::chrono::seconds(60)) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] {
            return static_cast<size_t>(std::count(events_.begin(), events_.end(), event)) >= times;
        });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> events_;
};
