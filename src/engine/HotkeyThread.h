#pragma once

#include <stop_token>
#include <thread>

class HotkeyPoller;
class PadPoller;
class TickClock;

// The hotkey thread, named "hotkeys", started at construction: HotkeyCycle
// after HotkeyCycle until a stop is requested. It sleeps until a key event
// wakes it, or the game controllers are due, so a key's row fires within
// milliseconds and an idle keyboard costs nothing. Destruction requests the
// stop and joins; a wait in progress ends at once. Destroy it before the
// poller is closed and before the trainer goes. Start it after the poller was
// opened: from then on only this thread uses the poller and `pads`.
class HotkeyThread {
public:
    HotkeyThread(HotkeyPoller& poller, PadPoller& pads, TickClock& clock);
    ~HotkeyThread() = default; // the jthread requests the stop and joins
    HotkeyThread(const HotkeyThread&) = delete;
    HotkeyThread& operator=(const HotkeyThread&) = delete;

    void requestStop() { thread_.request_stop(); }

private:
    void body(std::stop_token stop);

    HotkeyPoller& poller_;
    PadPoller& pads_;
    TickClock& clock_;
    std::jthread thread_; // last: starts once the references are set
};
