/*
 * Reads the system's millisecond tick count and leaves the sleep to waitUnlessStopped, whose
 * result it passes on.
 */
#include "common/win32/Win32TickClock.h"

#include "common/StoppableWait.h"
#include "common/win32/WindowsApi.h"

#include <utility>

uint32_t Win32TickClock::now() {
    return static_cast<uint32_t>(GetTickCount());
}

bool Win32TickClock::sleep(std::chrono::milliseconds duration, std::stop_token stop) {
    return waitUnlessStopped(duration, std::move(stop));
}
