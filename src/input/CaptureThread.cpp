#include "input/CaptureThread.h"

#include "common/TickClock.h"
#include "input/CapturePoller.h"
#include "input/CaptureView.h"
#include "input/PadPoller.h"
#include "common/ThreadName.h"

#include <algorithm>
#include <chrono>

CaptureThread::CaptureThread(CapturePoller& poller, GamePads& pads, CaptureView& view, TickClock& clock)
    : poller_(poller), pads_(pads), view_(view), clock_(clock) {}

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
        // A failure has shown its message; the keyboard then reads nothing,
        // and the binding changes only if a controller's key goes down.
        static_cast<void>(poller_.open(window, false, false));
        PadPoller pads(pads_);
        const uint32_t start = clock_.now();
        if (poller_.opened()) {
            poller_.look(); // keys already held when the run starts
        }
        for (;;) {
            const uint32_t elapsed = clock_.now() - start;
            if (elapsed >= kRunLengthMs || stop.stop_requested()) {
                break;
            }
            uint32_t wait = kRunLengthMs - elapsed;
            if (const auto padsDue = pads.msUntilDue(start + elapsed)) {
                wait = std::min(wait, *padsDue);
            }
            const bool sampling = poller_.opened() && !poller_.followsEvents();
            if (sampling) {
                wait = std::min(wait, kSampleIntervalMs);
            }
            const InputWait woken = poller_.waitForInput(std::chrono::milliseconds(wait), stop, clock_);
            if (woken == InputWait::Stopped) {
                break;
            }
            if (woken == InputWait::Input || sampling) {
                poller_.update();
            }
            const uint32_t now = clock_.now();
            if (pads.msUntilDue(now) == 0u) {
                poller_.setPadButtons(pads.read(now));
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
