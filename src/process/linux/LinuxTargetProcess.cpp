#include "process/linux/LinuxTargetProcess.h"

#include "process/linux/ProcFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

SystemError refusal(int error) { return SystemError{static_cast<uint32_t>(error), std::strerror(error)}; }

} // namespace

std::variant<std::shared_ptr<LinuxTargetProcess>, SystemError>
LinuxTargetProcess::open(int pid, unsigned pointerBytes, StatusLine* status) {
    FileDescriptor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!pidfd) {
        return refusal(errno);
    }
    FileDescriptor mem(::open(procPath(pid, "mem").c_str(), O_RDWR | O_CLOEXEC));
    if (!mem) {
        return refusal(errno);
    }
    auto tracer = std::make_shared<GameTracer>(pid);
    auto calls = std::make_shared<ProcGameCalls>(pid, std::move(mem), std::move(pidfd), tracer);
    // Ended before /proc/PID/mem was opened: the id may already name another process.
    if (calls->ended()) {
        return refusal(ESRCH);
    }
    return std::make_shared<LinuxTargetProcess>(std::move(calls), std::move(tracer), pointerBytes, status);
}

LinuxTargetProcess::LinuxTargetProcess(std::shared_ptr<ProcGameCalls> calls, std::shared_ptr<GameTracer> tracer,
                                       unsigned pointerBytes, StatusLine* status)
    : calls_(std::move(calls)), tracer_(std::move(tracer)), memory_(calls_, status), pointerBytes_(pointerBytes) {}

TargetWait LinuxTargetProcess::waitForExit(std::stop_token stop) {
    const FileDescriptor stopEvent(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stopEvent) {
        // No event to wake on: look at the stop request between short waits instead.
        while (!stop.stop_requested()) {
            pollfd game{calls_->pidfd(), POLLIN, 0};
            const int woken = ::poll(&game, 1, 100);
            if (woken > 0 || (woken < 0 && errno != EINTR)) {
                return TargetWait::Exited;
            }
        }
        return TargetWait::Stopped;
    }
    // Runs at once when the stop was requested before this point.
    const std::stop_callback setOnStop(stop, [event = stopEvent.get()] {
        const uint64_t one = 1;
        static_cast<void>(::write(event, &one, sizeof one));
    });
    for (;;) {
        pollfd waitOn[] = {{calls_->pidfd(), POLLIN, 0}, {stopEvent.get(), POLLIN, 0}};
        const int woken = ::poll(waitOn, 2, -1);
        if (woken < 0 && errno == EINTR) {
            continue;
        }
        // The game first: one that ended together with a stop still counts as ended.
        // A failed wait also counts as ended: the pidfd is of no further use.
        if (woken < 0 || waitOn[0].revents != 0) {
            return TargetWait::Exited;
        }
        return TargetWait::Stopped;
    }
}
