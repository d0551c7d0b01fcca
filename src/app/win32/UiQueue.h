#pragma once

#include "common/win32/WindowsApi.h"

#include <functional>
#include <mutex>
#include <vector>

// Hands work from background threads to the user-interface thread without
// waiting for it: the work is queued and the window gets one posted message,
// on which it runs everything queued. A background thread must never wait for
// the user-interface thread, which may itself be waiting for that thread to end.
class UiQueue {
public:
    static constexpr UINT kMessage = WM_APP + 1;

    // The window whose thread runs the work; called on that thread.
    void attach(HWND window);
    [[nodiscard]] bool onUiThread() const { return GetCurrentThreadId() == uiThread_; }
    // Queues `work` for the user-interface thread; callable from any thread.
    // When the wake-up message cannot be posted, the next post tries again.
    void post(std::function<void()> work);
    // Runs what is queued; the window calls it on kMessage.
    void drain();

private:
    std::mutex mutex_; // guards work_ and posted_
    std::vector<std::function<void()>> work_;
    bool posted_ = false;
    HWND window_ = nullptr;
    DWORD uiThread_ = 0;
};
