#pragma once

#include "app/window/HotkeyFeedback.h"

#include <mutex>
#include <string>
#include <vector>

// A session's notification service that the test turns on or off; each
// notice sent is recorded as its summary.
class FakeDesktopNotices final : public DesktopNotices {
public:
    explicit FakeDesktopNotices(bool available) : available_(available) {}

    [[nodiscard]] bool available() const override { return available_; }
    void notify(std::string_view summary, std::string_view) override {
        std::lock_guard lock(mutex_);
        sent_.emplace_back(summary);
    }
    [[nodiscard]] std::vector<std::string> sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }

private:
    const bool available_;
    mutable std::mutex mutex_;
    std::vector<std::string> sent_;
};
