#include "IdleThreads.h"

namespace demogame {

DWORD WINAPI IdleThreads::run(void* event) {
    WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
    return 0;
}

bool IdleThreads::start(unsigned count) {
    if (count == 0) {
        return true;
    }
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (stop_ == nullptr) {
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        HANDLE thread = CreateThread(nullptr, 0, &IdleThreads::run, stop_, 0, nullptr);
        if (thread == nullptr) {
            return false;
        }
        threads_.push_back(thread);
    }
    return true;
}

void IdleThreads::stop() {
    if (stop_ == nullptr) {
        return;
    }
    SetEvent(stop_);
    for (HANDLE thread : threads_) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    threads_.clear();
    CloseHandle(stop_);
    stop_ = nullptr;
}

} // namespace demogame
