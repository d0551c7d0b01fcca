#include "common/StoppableWait.h"

#include <condition_variable>
#include <mutex>

bool waitUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable wakeUp;
    bool stopped = false;
    // Constructed before the lock is taken: on a stop already requested it runs
    // right here. Its destructor waits for a callback running on another
    // thread, so the callback never outlives the mutex and condition variable.
    const std::stop_callback onStop(stop, [&] {
        {
            std::lock_guard lock(mutex);
            stopped = true;
        }
        wakeUp.notify_all();
    });
    std::unique_lock lock(mutex);
    wakeUp.wait_for(lock, duration, [&] { return stopped; });
    return !stopped;
}
