#include "process/linux/NativeChild.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

extern char** environ;

NativeChild::NativeChild(const std::string& name, const std::string& mapped) {
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipes");
    }
    input_.reset(toChild[1]);
    output_.reset(fromChild[0]);
    const FileDescriptor childIn(toChild[0]);
    const FileDescriptor childOut(fromChild[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childIn.get(), 0);
    posix_spawn_file_actions_adddup2(&actions, childOut.get(), 1);
    char program[] = TRAINER_LINUX_CHILD;
    std::string first = name.empty() ? std::string(program) : name;
    std::string file = mapped;
    char* argv[] = {first.data(), file.empty() ? nullptr : file.data(), nullptr};
    const int spawned = ::posix_spawn(&pid_, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + std::string(program));
    }
    const std::string said = readLine();
    unsigned long long a = 0, b = 0, c = 0, d = 0, e = 0;
    if (std::sscanf(said.c_str(), "rw=%llx ro=%llx rx=%llx none=%llx edge=%llx", &a, &b, &c, &d, &e) != 5) {
        throw std::runtime_error("the child said: " + said);
    }
    rw = a, ro = b, rx = c, none = d, edge = e;
}

NativeChild::~NativeChild() {
    if (!reaped_) {
        static_cast<void>(end());
    }
}

std::string NativeChild::readLine() {
    std::string line;
    for (;;) {
        pollfd watch{output_.get(), POLLIN, 0};
        if (::poll(&watch, 1, 5000) <= 0) {
            return line; // no answer in 5 s
        }
        char c = 0;
        if (::read(output_.get(), &c, 1) != 1 || c == '\n') {
            return line;
        }
        line += c;
    }
}

std::string NativeChild::ask() {
    if (::write(input_.get(), "?\n", 2) != 2) {
        return {};
    }
    return readLine();
}

int NativeChild::end() {
    input_.reset();
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return status;
}
