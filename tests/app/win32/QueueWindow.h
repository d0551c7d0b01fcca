/*
 * Gives a UiQueue a real window for its messages, so that tests can run posted work by pumping
 * their own thread. The object's pointer travels through CreateWindowExW into the window's user
 * data, where procedure finds it again. Create and pump on the same thread, since a window's
 * messages only arrive at its creator's.
 */
#pragma once

#include "app/win32/UiQueue.h"

// A message-only window that drains its queue on the queue's message, as the main window does.
class QueueWindow {
public:
    explicit QueueWindow(UiQueue& queue) : queue_(queue) {
        // Registered once per process by the static's initialiser; a second registration of the
        // same class name would fail.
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
        // Makes a second call harmless, so a test may destroy the window early and the destructor
        // still run.
        if (window_ != nullptr) {
            DestroyWindow(window_);
            window_ = nullptr;
        }
    }
    // Dispatches the next message waiting for this thread; false when there was none.
    static bool pumpOne() {
        MSG message;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            return false;
        }
        DispatchMessageW(&message);
        return true;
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
        // Null for messages that come before WM_NCCREATE has stored the pointer; those go to the
        // default handling.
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

