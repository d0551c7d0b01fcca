#include "StallMeter.h"

#include "DemoGameLayout.h"
#include "GameMemory.h"

namespace demogame {

DWORD WINAPI StallMeter::run(void* self) {
    auto& meter = *static_cast<StallMeter*>(self);
    LARGE_INTEGER frequency;
    LARGE_INTEGER last;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&last);
    while (meter.go_.load(std::memory_order_relaxed)) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        const auto gapUs = static_cast<uint32_t>((now.QuadPart - last.QuadPart) * 1000000 / frequency.QuadPart);
        volatile uint32_t& longest = at<uint32_t>(kLongestStall);
        if (gapUs > longest) {
            longest = gapUs;
        }
        last = now;
    }
    return 0;
}

void StallMeter::start() {
    if (thread_ != nullptr) {
        return;
    }
    go_ = true;
    thread_ = CreateThread(nullptr, 0, &StallMeter::run, this, 0, nullptr);
}

void StallMeter::stop() {
    if (thread_ == nullptr) {
        return;
    }
    go_ = false;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}

} // namespace demogame
