#include "process/WalkPause.h"

#include <condition_variable>
#include <mutex>

bool StoppableSleep::pause(std::chrono::milliseconds interval, std::stop_token stop) {
    // Nothing notifies the variable but the stop request, which wait_for watches itself.
    std::mutex mutex;
    std::condition_variable_any wakeUp;
    std::unique_lock lock(mutex);
    return !wakeUp.wait_for(lock, stop, interval, [] { return false; });
}
