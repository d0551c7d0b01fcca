#include "e2e/linux/LinuxProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>

extern char** environ;

namespace e2e {

SpawnedProcess::SpawnedProcess(SpawnedProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exitCode_(other.exitCode_) {}

SpawnedProcess& SpawnedProcess::operator=(SpawnedProcess&& other) noexcept {
    if (this != &other) {
        kill();
        pid_ = std::exchange(other.pid_, -1);
        exitCode_ = other.exitCode_;
    }
    return *this;
}

SpawnedProcess SpawnedProcess::start(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                                     const std::vector<std::string>& extraEnvironment,
                                     const std::optional<std::filesystem::path>& output, std::string& error) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.emplace_back(*variable);
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& argument : args) {
        argp.push_back(argument.data());
    }
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    if (output) {
        posix_spawn_file_actions_addopen(&actions, 1, output->c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    SpawnedProcess process;
    const int failed = posix_spawnp(&process.pid_, argp[0], &actions, &attributes, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        error = "cannot start " + argv.front() + ": " + std::strerror(failed);
        process.pid_ = -1;
    }
    return process;
}

bool SpawnedProcess::running() {
    return started() && !waitExit(std::chrono::milliseconds(0));
}

std::optional<int> SpawnedProcess::waitExit(std::chrono::milliseconds timeout) {
    if (exitCode_ || !started()) {
        return exitCode_;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            exitCode_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
            return exitCode_;
        }
        if (ended < 0 || std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void SpawnedProcess::signal(int number) const {
    if (started() && !exitCode_) {
        ::kill(pid_, number);
    }
}

void SpawnedProcess::kill() {
    if (started() && !exitCode_) {
        ::kill(pid_, SIGKILL);
        (void)waitExit(std::chrono::seconds(10));
    }
    pid_ = -1;
}

std::vector<uint8_t> readProcess(pid_t pid, uint64_t address, size_t size) {
    std::vector<uint8_t> bytes(size);
    const iovec local{bytes.data(), size};
    const iovec remote{reinterpret_cast<void*>(address), size};
    if (process_vm_readv(pid, &local, 1, &remote, 1, 0) != static_cast<ssize_t>(size)) {
        return {};
    }
    return bytes;
}

std::optional<uint32_t> readU32(pid_t pid, uint64_t address) {
    const auto bytes = readProcess(pid, address, 4);
    if (bytes.empty()) {
        return std::nullopt;
    }
    uint32_t value = 0;
    std::memcpy(&value, bytes.data(), 4);
    return value;
}

std::optional<uint64_t> readU64(pid_t pid, uint64_t address) {
    const auto bytes = readProcess(pid, address, 8);
    if (bytes.empty()) {
        return std::nullopt;
    }
    uint64_t value = 0;
    std::memcpy(&value, bytes.data(), 8);
    return value;
}

std::string commOf(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

std::vector<pid_t> processesNamed(const std::string& comm) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return found;
    }
    while (const dirent* entry = readdir(proc)) {
        const std::string name = entry->d_name;
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos &&
            commOf(std::stoi(name)) == comm && alive(std::stoi(name))) {
            found.push_back(std::stoi(name));
        }
    }
    closedir(proc);
    return found;
}

bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) {
        return false;
    }
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

} // namespace e2e
