#pragma once

#include "common/win32/WindowsApi.h"

#include <atomic>

namespace demogame {

// A thread of the game that runs a loop until it is stopped: the loop is
// `body`, called once with its owner and the flag it runs while set.
// Started again after a stop, it runs the loop anew.
class BusyThread {
public:
    using Body = void (*)(void* owner, const std::atomic<bool>& go);

    BusyThread(Body body, void* owner) : body_(body), owner_(owner) {}
    ~BusyThread() { stop(); }
    BusyThread(const BusyThread&) = delete;
    BusyThread& operator=(const BusyThread&) = delete;

    void start();
    void stop();
    [[nodiscard]] bool running() const { return thread_ != nullptr; }

private:
    static DWORD WINAPI run(void* self);

    Body body_;
    void* owner_;
    std::atomic<bool> go_{false};
    HANDLE thread_ = nullptr;
};

} // namespace demogame
