#pragma once

#include "input/KeyboardDevice.h"

#include <atomic>
#include <cstdint>
#include <stop_token>
#include <thread>

class CapturePoller;
class CaptureView;
class GamePads;
class TickClock;

// The capture run of the hotkey dialog on a thread of its own, named
// "capture": hide both buttons, open the poller on the dialog's window for
// background non-exclusive reading, follow the keyboard's key events and the
// game controllers for kRunLength, close the poller, show the buttons again.
// Every key that goes down or up, however briefly, reaches the poller; the
// binding is what is down when the run ends.
//
// start(), stop() and the destructor belong to the owner's thread (the
// user-interface thread). One run at a time: start() refuses while a run goes
// on. The destructor stops a run and joins it, so a run never outlives its
// owner. The poller, controllers, view and clock must outlive this object.
//
// The binding being edited belongs to the owner and is written by the run's
// thread, through the poller, from start() until running() turns false. The
// owner reads or changes it only while no run goes on: before start(), once
// running() is false, or after stop().
//
// A failed open shows its message box on the run's thread and waits for the
// user, so those boxes must not be owned by a window of the user-interface
// thread (which may be blocked joining the run).
class CaptureThread {
public:
    static constexpr uint32_t kRunLengthMs = 3000;
    // A keyboard that gives no key events is read whole this often instead.
    static constexpr uint32_t kSampleIntervalMs = 100;

    CaptureThread(CapturePoller& poller, GamePads& pads, CaptureView& view, TickClock& clock);
    ~CaptureThread(); // stops and joins a run
    CaptureThread(const CaptureThread&) = delete;
    CaptureThread& operator=(const CaptureThread&) = delete;

    // Starts a run on `window`; false, with nothing done, while a run goes on.
    [[nodiscard]] bool start(NativeWindow window);
    // True from start() until the run has shown the buttons again.
    [[nodiscard]] bool running() const { return running_.load(std::memory_order_acquire); }
    // Ends a run early (it still closes the poller and shows the buttons) and waits for it.
    void stop();

private:
    void run(std::stop_token stop, NativeWindow window);

    CapturePoller& poller_;
    GamePads& pads_;
    CaptureView& view_;
    TickClock& clock_;
    std::atomic<bool> running_{false};
    std::jthread thread_; // last: joined before the members it uses go
};
