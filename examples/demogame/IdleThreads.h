#pragma once

#include "common/win32/WindowsApi.h"

#include <vector>

namespace demogame {

// Threads that wait on an event that is never set, as a game's worker pool
// waits between jobs: a trainer that holds the game's threads must hold
// these too, and each one costs it the same calls as a busy one.
class IdleThreads {
public:
    IdleThreads() = default;
    ~IdleThreads() { stop(); }
    IdleThreads(const IdleThreads&) = delete;
    IdleThreads& operator=(const IdleThreads&) = delete;

    // Starts `count` of them; false when the system refuses one.
    bool start(unsigned count);
    void stop();

private:
    static DWORD WINAPI run(void* event);

    HANDLE stop_ = nullptr;
    std::vector<HANDLE> threads_;
};

} // namespace demogame
