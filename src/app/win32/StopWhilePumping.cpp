#include "app/win32/StopWhilePumping.h"

#include "common/win32/WindowsApi.h"

#include <atomic>
#include <thread>

void stopWhilePumping(const std::function<void()>& stop, const std::function<void()>& nudge) {
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        stop();
        done = true;
    });
    while (!done) {
        if (nudge) {
            nudge();
        }
        // Wakes for sent messages only; PeekMessage carries them out and leaves posted ones queued.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    stopper.join();
}
