#include "StallMeter.h"

#include "DemoGameLayout.h"
#include "GameMemory.h"

namespace demogame {

void StallMeter::loop(void*, const std::atomic<bool>& go) {
    LARGE_INTEGER frequency;
    LARGE_INTEGER last;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&last);
    while (go.load(std::memory_order_relaxed)) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        const auto gapUs = static_cast<uint32_t>((now.QuadPart - last.QuadPart) * 1000000 / frequency.QuadPart);
        volatile uint32_t& longest = at<uint32_t>(kLongestStall);
        if (gapUs > longest) {
            longest = gapUs;
        }
        last = now;
    }
}

} // namespace demogame
