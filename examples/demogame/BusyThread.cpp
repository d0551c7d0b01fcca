#include "BusyThread.h"

namespace demogame {

DWORD WINAPI BusyThread::run(void* self) {
    auto& thread = *static_cast<BusyThread*>(self);
    thread.body_(thread.owner_, thread.go_);
    return 0;
}

void BusyThread::start() {
    if (thread_ != nullptr) {
        return;
    }
    go_ = true;
    thread_ = CreateThread(nullptr, 0, &BusyThread::run, this, 0, nullptr);
}

void BusyThread::stop() {
    if (thread_ == nullptr) {
        return;
    }
    go_ = false;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}

} // namespace demogame
