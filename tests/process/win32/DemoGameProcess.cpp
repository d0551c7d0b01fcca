#include "process/win32/DemoGameProcess.h"

#include "demogame/DemoGameLayout.h"

#include <string>

namespace {

constexpr DWORD kAllAccess = 0x1F0FFF;
constexpr DWORD kStartTimeoutMs = 20000;

std::wstring gameNextToThisProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    path.resize(path.find_last_of(L"\\/") + 1);
    return path + L"demogame.exe";
}

} // namespace

DemoGameProcess::~DemoGameProcess() {
    if (process_) {
        TerminateProcess(process_.get(), 0);
        WaitForSingleObject(process_.get(), INFINITE);
    }
}

bool DemoGameProcess::start(std::string& error, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + gameNextToThisProgram() + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        error = "cannot start demogame.exe next to the test program, error " + std::to_string(GetLastError());
        return false;
    }
    process_.reset(info.hProcess);
    const ProcessHandle thread(info.hThread);
    id_ = info.dwProcessId;

    // The game lays out its memory before its window exists, so once its
    // message loop idles the layout is complete.
    const DWORD idle = WaitForInputIdle(process_.get(), kStartTimeoutMs);
    const uint32_t ready = dwordAt(demogame::kReady);
    if (idle != 0 || ready != demogame::kReadyMagic) {
        DWORD exitCode = 0;
        GetExitCodeProcess(process_.get(), &exitCode);
        error = "demogame.exe did not come up: wait result " + std::to_string(idle) + ", exit code " +
                std::to_string(exitCode) + ", ready marker " + std::to_string(ready);
        return false;
    }
    return true;
}

ProcessHandle DemoGameProcess::open() const {
    return ProcessHandle(OpenProcess(kAllAccess, FALSE, id_));
}

uint32_t DemoGameProcess::protectionAt(uint64_t address) const {
    MEMORY_BASIC_INFORMATION info = {};
    if (VirtualQueryEx(process_.get(), reinterpret_cast<void*>(static_cast<uintptr_t>(address)), &info,
                       sizeof info) != sizeof info) {
        return 0;
    }
    return info.Protect;
}

uint32_t DemoGameProcess::dwordAt(uint64_t address) const {
    uint32_t value = 0;
    SIZE_T moved = 0;
    if (!ReadProcessMemory(process_.get(), reinterpret_cast<void*>(static_cast<uintptr_t>(address)), &value,
                           sizeof value, &moved)) {
        return 0;
    }
    return value;
}
