#pragma once

#include <stop_token>
#include <thread>

class TickClock;
class Trainer;

// The thread of the periodic passes, named "passes", started at construction:
// it runs a PassSchedule and sleeps until its next pass is due, until a stop
// is requested. The passes have a thread of their own so that a long pass
// never holds back a hotkey: a hotkey's action waits at most for the one
// row's memory call that a pass holds the model's lock around. Destruction
// requests the stop and joins; a sleep in progress ends at once, a pass in
// progress at its next row. Destroy it before the trainer goes.
class PassesThread {
public:
    PassesThread(Trainer& trainer, TickClock& clock);
    ~PassesThread() = default; // the jthread requests the stop and joins
    PassesThread(const PassesThread&) = delete;
    PassesThread& operator=(const PassesThread&) = delete;

    void requestStop() { thread_.request_stop(); }

private:
    void body(std::stop_token stop);

    Trainer& trainer_;
    TickClock& clock_;
    std::jthread thread_; // last: starts once the references are set
};
