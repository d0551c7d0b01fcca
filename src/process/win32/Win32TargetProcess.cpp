#include "process/win32/Win32TargetProcess.h"

#include <utility>

Win32TargetProcess::Win32TargetProcess(ProcessHandle process, uint32_t processId) noexcept
    : memory_(std::move(process)), modules_(memory_.handle(), processId),
      threads_(memory_.handle(), processId, sizeof(void*) == 8 && modules_.pointerBytes() == 4) {}

bool Win32TargetProcess::protect(uint64_t address, uint32_t newProtection, uint32_t& previous) {
    return memory_.protect(address, newProtection, previous);
}

bool Win32TargetProcess::read(uint64_t address, std::span<std::byte> out, size_t& moved) {
    return memory_.read(address, out, moved);
}

bool Win32TargetProcess::write(uint64_t address, std::span<const std::byte> in, size_t& moved) {
    return memory_.write(address, in, moved);
}

TargetWait Win32TargetProcess::waitForExit(std::stop_token stop) {
    const ProcessHandle stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stopEvent) {
        // No event to wake on: look at the stop request between short waits instead.
        while (!stop.stop_requested()) {
            if (WaitForSingleObject(memory_.handle(), 100) != WAIT_TIMEOUT) {
                return TargetWait::Exited;
            }
        }
        return TargetWait::Stopped;
    }
    // Runs at once when the stop was requested before this point.
    const std::stop_callback setOnStop(stop, [event = stopEvent.get()] { SetEvent(event); });
    const HANDLE waitOn[] = {memory_.handle(), stopEvent.get()};
    const DWORD woken = WaitForMultipleObjects(2, waitOn, FALSE, INFINITE);
    // The process first: one that ended together with a stop still counts as ended.
    // A failed wait also counts as ended: the handle is of no further use.
    return woken == WAIT_OBJECT_0 + 1 ? TargetWait::Stopped : TargetWait::Exited;
}
