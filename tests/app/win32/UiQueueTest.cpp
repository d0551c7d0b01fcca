// The hand-off from background threads to the user-interface thread, with real
// windows and messages under Wine.
#include "app/win32/UiQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// A message-only window that drains its queue on the queue's message, as the main window does.
class QueueWindow {
public:
    explicit QueueWindow(UiQueue& queue) : queue_(queue) {
        static const wchar_t* const kClass = [] {
            WNDCLASSW c{};
            c.lpfnWndProc = procedure;
            c.hInstance = GetModuleHandleW(nullptr);
            c.lpszClassName = L"UiQueueTestWindow";
            RegisterClassW(&c);
            return c.lpszClassName;
        }();
        window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), this);
    }
    ~QueueWindow() { destroy(); }
    QueueWindow(const QueueWindow&) = delete;
    QueueWindow& operator=(const QueueWindow&) = delete;

    [[nodiscard]] HWND handle() const { return window_; }
    void destroy() {
        if (window_ != nullptr) {
            DestroyWindow(window_);
            window_ = nullptr;
        }
    }
    // Dispatches every message waiting for this thread.
    static void pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        }
        auto* self = reinterpret_cast<QueueWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && message == UiQueue::kMessage) {
            self->queue_.drain();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    UiQueue& queue_;
    HWND window_ = nullptr;
};

// Posts from a thread of its own, as the hotkey thread does.
void postFromAnotherThread(UiQueue& queue, std::vector<std::string>& ran, std::string name) {
    std::thread([&queue, &ran, name = std::move(name)] { queue.post([&ran, name] { ran.push_back(name); }); }).join();
}

} // namespace

TEST(UiQueueTest, WorkPostedFromAnotherThreadRunsInOrderOnTheWindowsThread) {
    UiQueue queue;
    QueueWindow window(queue);
    ASSERT_NE(window.handle(), nullptr);
    queue.attach(window.handle());
    std::vector<std::string> ran;
    postFromAnotherThread(queue, ran, "first");
    postFromAnotherThread(queue, ran, "second");
    EXPECT_TRUE(ran.empty()); // nothing runs before the window's thread gets to it
    QueueWindow::pump();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

// A wake-up that cannot be posted must not leave the queue waiting for a
// message that never comes: the next post wakes it, and the stranded work runs too.
// (Windows refuses posts to a full message queue; Wine has no such limit, so
// the refusal here is a post to a window that is gone.)
TEST(UiQueueTest, AFailedWakeUpIsTriedAgainByTheNextPost) {
    UiQueue queue;
    std::vector<std::string> ran;
    {
        QueueWindow gone(queue);
        queue.attach(gone.handle());
        gone.destroy();
        postFromAnotherThread(queue, ran, "stranded");
    }
    QueueWindow window(queue);
    queue.attach(window.handle());
    postFromAnotherThread(queue, ran, "next");
    QueueWindow::pump();
    EXPECT_EQ(ran, (std::vector<std::string>{"stranded", "next"}));
}
