#include "app/linux/SignalWait.h"

#include <cerrno>
#include <poll.h>
#include <sys/signalfd.h>

#include <thread>

namespace {

// Those that ask a program to end, and the two of its own: a launcher hands them on to the command.
constexpr int kPassedOn[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2};

sigset_t ours() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGCHLD);
    for (const int signal : kPassedOn) {
        sigaddset(&set, signal);
    }
    return set;
}

} // namespace

SignalWait::SignalWait() {
    const sigset_t set = ours();
    if (pthread_sigmask(SIG_BLOCK, &set, &previous_) != 0) {
        return;
    }
    fd_.reset(signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
}

std::optional<SignalWait::Arrived> SignalWait::next(std::chrono::milliseconds timeout) {
    if (!fd_) {
        std::this_thread::sleep_for(timeout); // nothing to wait on: the caller only looks again later
        return std::nullopt;
    }
    pollfd wait{fd_.get(), POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) {
        return std::nullopt;
    }
    signalfd_siginfo info{};
    if (read(fd_.get(), &info, sizeof info) != static_cast<ssize_t>(sizeof info)) {
        return std::nullopt;
    }
    return Arrived{static_cast<int>(info.ssi_signo), static_cast<pid_t>(info.ssi_pid)};
}
