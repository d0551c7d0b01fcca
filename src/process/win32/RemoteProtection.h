#pragma once

#include "common/win32/ProcessHandle.h"

#include <memory>
#include <mutex>
#include <thread>

// VirtualProtectEx on another process, carried out on a thread of its own.
//
// Under Wine a protection change of another process runs as a call queued into
// that process; when the process ends while it carries the call out (killed, or
// crashed), the call never returns. A caller that holds the trainer's lock
// meanwhile would stop every pass and, through that lock, the user-interface
// thread, for good. So the caller waits for the answer or for the end of the
// process, whichever comes first; a worker stuck in such a call is left behind
// with state of its own, and the next change gets a fresh worker.
class RemoteProtection {
public:
    // `process` stays owned by the caller; the workers use duplicates of it.
    explicit RemoteProtection(HANDLE process) noexcept : process_(process) {}
    ~RemoteProtection();
    RemoteProtection(const RemoteProtection&) = delete;
    RemoteProtection& operator=(const RemoteProtection&) = delete;

    // As VirtualProtectEx on one byte at `place`; false also when the process
    // ends before the change is answered.
    [[nodiscard]] bool change(void* place, DWORD newProtection, DWORD& previous);

private:
    struct Worker;
    bool startWorker();
    void abandonWorker();

    HANDLE process_;
    // One change at a time. Held while the worker answers: it takes no lock and
    // sends to no window, and it is given up when the process ends.
    std::mutex mutex_;
    std::shared_ptr<Worker> worker_;
    std::thread thread_;
};
