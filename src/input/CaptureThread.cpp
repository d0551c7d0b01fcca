#include "input/CaptureThread.h"

#include "common/TickClock.h"
#include "input/CapturePoller.h"
#include "input/CaptureView.h"
#include "common/ThreadName.h"

CaptureThread::CaptureThread(CapturePoller& poller, CaptureView& view, TickClock& clock)
    : poller_(poller), view_(view), clock_(clock) {}

CaptureThread::~CaptureThread() {
    stop();
}

bool CaptureThread::start(NativeWindow window) {
    if (running()) {
        return false;
    }
    if (thread_.joinable()) {
        thread_.join(); // the last run has ended; only its thread's exit is left
    }
    running_.store(true, std::memory_order_release);
    thread_ = std::jthread([this, window](std::stop_token stop) { run(std::move(stop), window); });
    return true;
}

void CaptureThread::stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void CaptureThread::run(std::stop_token stop, NativeWindow window) {
    nameCurrentThread("capture");
    try {
        view_.showButtons(false);
        // A failure has shown its message; the reads then do nothing.
        static_cast<void>(poller_.open(window, false, false));
        for (int i = 0; i < kReads && !stop.stop_requested(); ++i) {
            poller_.update();
            if (!clock_.sleep(kReadInterval, stop)) {
                break;
            }
        }
    } catch (...) {
        // Nothing may leave a thread's entry point; the buttons come back below.
    }
    poller_.close();
    try {
        view_.showButtons(true);
    } catch (...) {
    }
    running_.store(false, std::memory_order_release);
}
