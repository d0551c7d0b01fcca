#pragma once

#include "process/ProcessWatcher.h"

#include <thread>

// The process watcher on a thread of its own, named "watcher", started at
// construction. Destruction requests a stop and joins: a walk pause and the
// wait for the target end at once; an open exit box is closed through the
// BoxCloser. A WindowTitle or MessageBoxes that waits for the user-interface
// thread must not be joined from that thread unless it goes on carrying out
// messages meanwhile.
class WatcherThread {
public:
    explicit WatcherThread(WatcherServices services);
    ~WatcherThread() = default; // the jthread requests the stop and joins
    WatcherThread(const WatcherThread&) = delete;
    WatcherThread& operator=(const WatcherThread&) = delete;

    [[nodiscard]] WatcherState state() const { return watcher_.state(); }
    void requestStop() { thread_.request_stop(); }

private:
    void body(std::stop_token stop);

    ProcessWatcher watcher_;
    std::jthread thread_; // last: starts once watcher_ exists and is joined before it goes
};
