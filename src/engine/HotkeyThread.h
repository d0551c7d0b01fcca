#pragma once

#include <stop_token>
#include <thread>

class KeyboardPoller;
class TickClock;
class Trainer;

// The hotkey thread, named "hotkeys", started at construction: a HotkeyCycle
// every HotkeyCycle::kSleep until a stop is requested. Destruction requests
// the stop and joins; a sleep in progress ends at once. Destroy it before the
// poller is closed and before the trainer goes. Start it after the poller was
// opened: from then on only this thread uses the poller.
class HotkeyThread {
public:
    HotkeyThread(Trainer& trainer, KeyboardPoller& poller, TickClock& clock);
    ~HotkeyThread() = default; // the jthread requests the stop and joins
    HotkeyThread(const HotkeyThread&) = delete;
    HotkeyThread& operator=(const HotkeyThread&) = delete;

    void requestStop() { thread_.request_stop(); }

private:
    void body(std::stop_token stop);

    Trainer& trainer_;
    KeyboardPoller& poller_;
    TickClock& clock_;
    std::jthread thread_; // last: starts once the references are set
};
