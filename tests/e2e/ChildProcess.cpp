/*
 * Owns one started process through its handle and id. start() fills both, running() and waitExit()
 * ask the handle, and terminate() ends the process and clears them, after which the object counts
 * as not started.
 */
#include "e2e/ChildProcess.h"

#include <utility>

namespace e2e {

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The process held so far is ended first, since its handle is about to be replaced.
        terminate();
        process_ = std::move(other.process_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

ChildProcess ChildProcess::start(const std::wstring& exe, const std::wstring& arguments, std::string& error) {
    // The quotes keep a path with spaces together as the first argument.
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ChildProcess child;
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        error = "CreateProcess failed with error " + std::to_string(GetLastError());
        return child;
    }
    // The thread handle is not needed; this owner closes it on return.
    const ProcessHandle thread(info.hThread);
    child.process_.reset(info.hProcess);
    child.id_ = info.dwProcessId;
    return child;
}

bool ChildProcess::running() const {
    return started() && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> ChildProcess::waitExit(std::chrono::milliseconds timeout) const {
    if (!started() || WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.get(), &code)) {
        return std::nullopt;
    }
    return code;
}

void ChildProcess::terminate() {
    if (!started()) {
        return;
    }
    if (running()) {
        TerminateProcess(process_.get(), 99);
    }
    // Bounded: a process that cannot even be terminated must not hang the test run.
    WaitForSingleObject(process_.get(), 10000);
    process_.reset();
    id_ = 0;
}

} // namespace e2e
