#include "app/linux/Launcher.h"

#include "app/linux/SignalWait.h"
#include "process/linux/ProcFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr std::chrono::milliseconds kLookAgain{200}; // how often the game's id is read while nothing happens

// The parent's id in /proc/PID/stat: the fourth field, after the name in
// parentheses (which may hold spaces and parentheses of its own).
std::optional<pid_t> parentOf(int pid) {
    const std::optional<std::string> text = readProcFile(procPath(pid, "stat"));
    if (!text) {
        return std::nullopt;
    }
    const size_t close = text->rfind(')');
    if (close == std::string::npos || close + 4 > text->size()) {
        return std::nullopt;
    }
    const size_t parent = text->find(' ', close + 3);
    if (parent == std::string::npos) {
        return std::nullopt;
    }
    return static_cast<pid_t>(std::strtol(text->c_str() + parent + 1, nullptr, 10));
}

} // namespace

int exitCodeOf(int waitStatus) {
    if (WIFSIGNALED(waitStatus)) {
        return 128 + WTERMSIG(waitStatus);
    }
    return WEXITSTATUS(waitStatus);
}

std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const int pid : numberedEntries("/proc")) {
        if (parentOf(pid) == parent) {
            children.push_back(static_cast<pid_t>(pid));
        }
    }
    return children;
}

std::optional<std::string> Launcher::start(const std::vector<std::string>& command) {
    if (command.empty()) {
        return std::string("no command");
    }
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        return std::string("cannot become the reaper of the command's processes: ") + std::strerror(errno);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The command gets the signals back that trainer-run reads for itself, and
    // a broken pipe's default (trainer-run ignores it, which a program would inherit).
    posix_spawnattr_setsigmask(&attributes, &signals_.previousMask());
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    for (const std::string& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        return "cannot start " + command.front() + ": " + std::strerror(error);
    }
    command_ = child;
    return std::nullopt;
}

bool Launcher::reap(pid_t game) {
    for (;;) {
        int status = 0;
        // Only the children of this thread: a backend's thread that traces the
        // game's threads waits for their stops itself, and no stop may be taken from it.
        const pid_t ended = waitpid(-1, &status, WNOHANG | __WNOTHREAD);
        if (ended == 0) {
            return true;
        }
        if (ended < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno != ECHILD;
        }
        if (ended == command_) {
            commandCode_ = exitCodeOf(status);
        } else if (ended == game && commandCode_) {
            gameCode_ = exitCodeOf(status);
        }
    }
}

void Launcher::passOn(int signal, pid_t sender) const {
    if (!commandCode_) {
        if (sender != command_) {
            static_cast<void>(kill(command_, signal));
        }
        return;
    }
    for (const pid_t child : childrenOf(getpid())) {
        if (child != sender) {
            static_cast<void>(kill(child, signal));
        }
    }
}

int Launcher::run(const std::function<uint32_t()>& attachedGame) {
    pid_t game = 0; // the last game seen: the watcher may let it go before it is reaped
    for (;;) {
        if (const uint32_t attached = attachedGame ? attachedGame() : 0; attached != 0) {
            game = static_cast<pid_t>(attached);
        }
        const bool childrenLeft = reap(game);
        if (commandCode_ && !childrenLeft) {
            return gameCode_.value_or(*commandCode_);
        }
        const auto arrived = signals_.next(kLookAgain);
        if (arrived && arrived->signal != SIGCHLD) {
            passOn(arrived->signal, arrived->sender);
        }
    }
}
