#pragma once

#include "common/win32/ProcessHandle.h"

#include <cstdint>
#include <string>

// A running demogame.exe for one test: started from the test program's own
// directory with the layout of DemoGameLayout.h in place, and ended (terminated
// and waited for) when the object goes, whatever the test did.
class DemoGameProcess {
public:
    DemoGameProcess() = default;
    ~DemoGameProcess();
    DemoGameProcess(const DemoGameProcess&) = delete;
    DemoGameProcess& operator=(const DemoGameProcess&) = delete;

    // Starts the game (with --frozen: nothing changes by itself; or with
    // `arguments`) and waits until its layout is ready. On failure, `error`
    // says what went wrong.
    [[nodiscard]] bool start(std::string& error, const std::wstring& arguments = L"--frozen");

    // A new handle with every access right, as the trainer opens its target.
    [[nodiscard]] ProcessHandle open() const;

    [[nodiscard]] uint32_t id() const { return id_; }
    // The protection of the page that holds `address` (0 when it cannot be queried).
    [[nodiscard]] uint32_t protectionAt(uint64_t address) const;
    // The Dword at `address`, read with the game's own handle.
    [[nodiscard]] uint32_t dwordAt(uint64_t address) const;

private:
    ProcessHandle process_;
    uint32_t id_ = 0;
};
