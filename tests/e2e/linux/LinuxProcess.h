#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// A program that a test started. However the test ends, the destructor kills
// the program if it still runs and reaps it.
class SpawnedProcess {
public:
    SpawnedProcess() = default;
    ~SpawnedProcess() { kill(); }
    SpawnedProcess(SpawnedProcess&& other) noexcept;
    SpawnedProcess& operator=(SpawnedProcess&& other) noexcept;
    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    // Starts `argv` in `directory` with the environment and `extraEnvironment`
    // ("NAME=value"); its output and errors go to `output` (appended) when given.
    // Empty when it could not start; `error` says why.
    [[nodiscard]] static SpawnedProcess start(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                                              const std::vector<std::string>& extraEnvironment,
                                              const std::optional<std::filesystem::path>& output, std::string& error);

    [[nodiscard]] bool started() const { return pid_ > 0; }
    [[nodiscard]] pid_t id() const { return pid_; }
    [[nodiscard]] bool running();
    // The exit code (128 + the signal for a killed program) once it has ended within `timeout`.
    [[nodiscard]] std::optional<int> waitExit(std::chrono::milliseconds timeout);
    void signal(int number) const;
    // Kills it (SIGKILL) if it still runs and reaps it; empty afterwards.
    void kill();

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

// The bytes of another process at `address`; empty when it cannot be read.
[[nodiscard]] std::vector<uint8_t> readProcess(pid_t pid, uint64_t address, size_t size);
[[nodiscard]] std::optional<uint32_t> readU32(pid_t pid, uint64_t address);
[[nodiscard]] std::optional<uint64_t> readU64(pid_t pid, uint64_t address);
// The short name of a process (/proc/PID/comm), empty when it has gone.
[[nodiscard]] std::string commOf(pid_t pid);
// The processes whose comm is `comm`.
[[nodiscard]] std::vector<pid_t> processesNamed(const std::string& comm);
// Whether a process of that id is there and not a zombie.
[[nodiscard]] bool alive(pid_t pid);

} // namespace e2e
