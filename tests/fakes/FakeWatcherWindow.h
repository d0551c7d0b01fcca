#pragma once

#include "fakes/EventLog.h"
#include "model/WindowServices.h"
#include "process/WalkPause.h"
#include "process/WatcherWindow.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Logs "title <text>".
class FakeWindowTitle final : public WindowTitle {
public:
    explicit FakeWindowTitle(EventLog& events) : events_(events) {}
    void setTitle(std::string_view text) override { events_.add("title " + std::string(text)); }

private:
    EventLog& events_;
};

// The exit box: logs "box <caption>" and keeps the boxes. Runs `onShow` when
// a box opens; when `blocking`, stays open until the user (closeByUser) or
// the BoxCloser closes it. Logs "closed by stop" when the closer was used.
class FakeWatcherBoxes final : public MessageBoxes, public BoxCloser {
public:
    struct Box {
        std::string text;
        std::string caption;
        MessageIcon icon;
    };
    explicit FakeWatcherBoxes(EventLog& events) : events_(events) {}

    bool blocking = false;
    std::function<void()> onShow;

    void show(std::string_view text, std::string_view caption, MessageIcon icon) override {
        {
            std::lock_guard lock(mutex_);
            boxes_.push_back({std::string(text), std::string(caption), icon});
        }
        events_.add("box " + std::string(caption));
        if (onShow) {
            onShow();
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !blocking || closing_ || userCloses_ > 0; });
        if (userCloses_ > 0) {
            --userCloses_;
        }
    }
    void closeBoxes() override {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        events_.add("closed by stop");
        changed_.notify_all();
    }
    // The user presses OK on the box open now (or on the next one).
    void closeByUser() {
        {
            std::lock_guard lock(mutex_);
            ++userCloses_;
        }
        changed_.notify_all();
    }
    [[nodiscard]] std::vector<Box> boxes() const {
        std::lock_guard lock(mutex_);
        return boxes_;
    }

private:
    EventLog& events_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Box> boxes_;
    bool closing_ = false;
    int userCloses_ = 0;
};

// The pause between walks: logs "pause <ms>" and runs `onPause` with the
// pause's number (1, 2, ...). When `blocking`, a pause lasts until the test
// lets it end (elapse) or a stop is requested.
class FakeWalkPause final : public WalkPause {
public:
    explicit FakeWalkPause(EventLog& events) : events_(events) {}

    bool blocking = false;
    std::function<void(int)> onPause;

    bool pause(std::chrono::milliseconds interval, std::stop_token stop) override {
        events_.add("pause " + std::to_string(interval.count()));
        if (onPause) {
            onPause(++pauses_);
        }
        std::unique_lock lock(mutex_);
        if (blocking && !changed_.wait(lock, stop, [&] { return elapsed_ > 0; })) {
            return false;
        }
        if (elapsed_ > 0) {
            --elapsed_;
        }
        return !stop.stop_requested();
    }
    // Lets `count` pauses run out.
    void elapse(int count = 1) {
        {
            std::lock_guard lock(mutex_);
            elapsed_ += count;
        }
        changed_.notify_all();
    }

private:
    EventLog& events_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    int pauses_ = 0;
    int elapsed_ = 0;
};
