#pragma once

#include "input/CaptureView.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// Records what a capture run shows: "hide", "show" and "text:<text>" in order.
// A threaded test waits here for an event instead of sleeping.
class FakeCaptureView final : public CaptureView {
public:
    void showButtons(bool visible) override { add(visible ? "show" : "hide"); }
    void setKeysText(std::string_view text) override { add("text:" + std::string(text)); }

    [[nodiscard]] std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Blocks until the buttons have been shown `times` times in all.
    void waitForShown(int times = 1) const {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return shown_ >= times; });
    }

private:
    void add(std::string event) {
        {
            std::lock_guard lock(mutex_);
            shown_ += event == "show" ? 1 : 0;
            events_.push_back(std::move(event));
        }
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> events_;
    int shown_ = 0;
};
