#include "process/WalkPause.h"

#include "common/StoppableWait.h"

#include <utility>

bool StoppableSleep::pause(std::chrono::milliseconds interval, std::stop_token stop) {
    return waitUnlessStopped(interval, std::move(stop));
}
