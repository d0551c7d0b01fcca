#include "common/posix/SteadyTickClock.h"

#include "common/StoppableWait.h"

#include <utility>

uint32_t SteadyTickClock::now() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

bool SteadyTickClock::sleep(std::chrono::milliseconds duration, std::stop_token stop) {
    return waitUnlessStopped(duration, std::move(stop));
}
