#include "process/WalkPause.h"

#include <condition_variable>
#include <mutex>

bool StoppableSleep::pause(std::chrono::milliseconds interval, std::stop_token stop) {
    // A plain condition variable woken by a stop callback, as in the tick
    // clock's sleep: the stop-token waits of condition_variable_any miss
    // wake-ups with the mingw runtime under Wine, and their result is the
    // predicate's, which cannot tell a stop from a pause that ran out.
    std::mutex mutex;
    std::condition_variable wakeUp;
    bool stopped = false;
    // Constructed before the lock is taken: on a stop already requested it runs right here.
    const std::stop_callback onStop(stop, [&] {
        {
            std::lock_guard lock(mutex);
            stopped = true;
        }
        wakeUp.notify_all();
    });
    std::unique_lock lock(mutex);
    wakeUp.wait_for(lock, interval, [&] { return stopped; });
    return !stopped;
}
