#include "common/win32/Win32TickClock.h"

#include "common/win32/WindowsApi.h"

#include <condition_variable>
#include <mutex>

uint32_t Win32TickClock::now() {
    return static_cast<uint32_t>(GetTickCount());
}

bool Win32TickClock::sleep(std::chrono::milliseconds duration, std::stop_token stop) {
    // Nothing notifies the variable but the stop request, which wait_for
    // watches itself. wait_for gives the predicate's value whether the time ran
    // out or the stop came, so ask the token which one it was.
    std::mutex mutex;
    std::condition_variable_any wakeUp;
    std::unique_lock lock(mutex);
    static_cast<void>(wakeUp.wait_for(lock, stop, duration, [] { return false; }));
    return !stop.stop_requested();
}
