#include "process/WatcherThread.h"

#include "common/ThreadName.h"

WatcherThread::WatcherThread(WatcherServices services)
    : watcher_(services), thread_([this](std::stop_token stop) { body(std::move(stop)); }) {}

void WatcherThread::body(std::stop_token stop) {
    nameCurrentThread("watcher");
    try {
        watcher_.run(std::move(stop));
    } catch (...) {
        // Nothing may leave a thread's entry point. The watcher only throws when
        // memory runs out; the trainer then goes on without following the target.
    }
}
