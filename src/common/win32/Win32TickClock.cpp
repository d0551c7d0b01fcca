#include "common/win32/Win32TickClock.h"

#include "common/win32/WindowsApi.h"

#include <condition_variable>
#include <mutex>

uint32_t Win32TickClock::now() {
    return static_cast<uint32_t>(GetTickCount());
}

bool Win32TickClock::sleep(std::chrono::milliseconds duration, std::stop_token stop) {
    // A plain condition variable woken by a stop callback. The stop-token waits
    // of condition_variable_any lose the wake-up now and then with the mingw
    // runtime under Wine (measured: a wait that misses a stop request made
    // after it began), which would hold a stopping thread for a whole period.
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
    wakeUp.wait_for(lock, duration, [&] { return stopped; });
    return !stopped;
}
