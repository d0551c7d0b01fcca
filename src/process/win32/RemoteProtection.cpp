#include "process/win32/RemoteProtection.h"

#include <atomic>
#include <utility>

// What one worker thread shares with its callers; a worker left behind keeps it alive.
struct RemoteProtection::Worker {
    ProcessHandle process; // a duplicate, valid however long the worker is stuck
    ProcessHandle request = ProcessHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    ProcessHandle done = ProcessHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    std::atomic<bool> stop{false};
    // The call: written by the caller before `request` is set, answered before `done` is.
    void* place = nullptr;
    DWORD protection = 0;
    DWORD previous = 0;
    BOOL ok = FALSE;

    void run() {
        for (;;) {
            if (WaitForSingleObject(request.get(), INFINITE) != WAIT_OBJECT_0 || stop) {
                return;
            }
            previous = 0;
            ok = VirtualProtectEx(process.get(), place, 1, protection, &previous);
            SetEvent(done.get());
        }
    }
};

RemoteProtection::~RemoteProtection() {
    if (thread_.joinable()) {
        worker_->stop = true;
        SetEvent(worker_->request.get());
        thread_.join(); // idle: a worker stuck in a call has been left behind already
    }
}

bool RemoteProtection::startWorker() {
    try {
        auto worker = std::make_shared<Worker>();
        HANDLE duplicate = nullptr;
        if (!worker->request.valid() || !worker->done.valid() ||
            !DuplicateHandle(GetCurrentProcess(), process_, GetCurrentProcess(), &duplicate, 0, FALSE,
                             DUPLICATE_SAME_ACCESS)) {
            return false;
        }
        worker->process.reset(duplicate);
        thread_ = std::thread([worker] { worker->run(); });
        worker_ = std::move(worker);
        return true;
    } catch (...) {
        return false; // no memory or no thread to be had
    }
}

void RemoteProtection::abandonWorker() {
    // Told to stop: a call that still returns ends the worker; one that never
    // does keeps it until the program ends. Its state goes with its last owner.
    worker_->stop = true;
    SetEvent(worker_->request.get());
    thread_.detach();
    worker_.reset();
}

bool RemoteProtection::change(void* place, DWORD newProtection, DWORD& previous) {
    std::lock_guard lock(mutex_);
    if (WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) {
        return false; // ended: no worker is risked on it
    }
    if (!thread_.joinable() && !startWorker()) {
        // No worker to be had: the call is made here, as it would be without one.
        return VirtualProtectEx(process_, place, 1, newProtection, &previous) != FALSE;
    }
    Worker& worker = *worker_;
    worker.place = place;
    worker.protection = newProtection;
    SetEvent(worker.request.get());
    const HANDLE answers[] = {worker.done.get(), worker.process.get()};
    DWORD woken = WaitForMultipleObjects(2, answers, FALSE, INFINITE);
    if (woken == WAIT_FAILED) {
        // A handle that cannot be waited on (no SYNCHRONIZE right): wait for the answer alone.
        woken = WaitForSingleObject(worker.done.get(), INFINITE);
    }
    if (woken != WAIT_OBJECT_0) {
        // The process ended first. Its answer may still come, or never: either
        // way this worker is not asked again.
        abandonWorker();
        return false;
    }
    previous = worker.previous;
    return worker.ok != FALSE;
}
