#pragma once

#include "common/win32/ProcessHandle.h"

#include <chrono>
#include <optional>
#include <string>

namespace e2e {

// A program that a test started. However the test ends, the destructor ends
// the program if it still runs (TerminateProcess) and waits until it is gone.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { terminate(); }
    ChildProcess(ChildProcess&& other) noexcept = default;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `exe` (a Windows path) with `arguments`; on failure the object is
    // empty and `error` says why.
    [[nodiscard]] static ChildProcess start(const std::wstring& exe, const std::wstring& arguments,
                                            std::string& error);

    [[nodiscard]] bool started() const { return process_.valid(); }
    [[nodiscard]] DWORD id() const { return id_; }
    [[nodiscard]] HANDLE handle() const { return process_.get(); }
    [[nodiscard]] bool running() const;
    // The exit code, once the program has ended within `timeout`.
    [[nodiscard]] std::optional<DWORD> waitExit(std::chrono::milliseconds timeout) const;
    // Ends the program if it still runs and waits for it; the object is empty afterwards.
    void terminate();

private:
    ProcessHandle process_;
    DWORD id_ = 0;
};

} // namespace e2e
