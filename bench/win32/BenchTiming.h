#pragma once

#include "common/win32/WindowsApi.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// What the whole-process timing programs share: the clock, the median of a
// run's figures, and another process's address as a pointer for the Win32 calls.
namespace bench {

inline double seconds() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

inline void* at(uint64_t address) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
}

} // namespace bench
