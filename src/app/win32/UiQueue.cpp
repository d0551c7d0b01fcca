#include "app/win32/UiQueue.h"

void UiQueue::attach(HWND window) {
    window_ = window;
    uiThread_ = GetCurrentThreadId();
}

void UiQueue::post(std::function<void()> work) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
        wake = !posted_;
        posted_ = true;
    }
    if (wake && !PostMessageW(window_, kMessage, 0, 0)) {
        // No message will come to drain the queue (on Windows a thread's message
        // queue holds 10,000 posts at most): the next post must try again. The
        // work stays queued and runs with the next drain.
        std::lock_guard lock(mutex_);
        posted_ = false;
    }
}

void UiQueue::drain() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(mutex_);
        work.swap(work_);
        posted_ = false;
    }
    for (auto& w : work) {
        w();
    }
}
