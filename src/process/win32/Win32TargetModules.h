#pragma once

#include "common/win32/WindowsApi.h"
#include "process/TargetModules.h"

#include <cstdint>

// The modules of another process through a Toolhelp module snapshot, and its
// bitness through IsWow64Process. Both are looked up by name at run time: a
// system without them lists no modules and counts every process as 32-bit.
class Win32TargetModules final : public TargetModules {
public:
    // `process` needs PROCESS_QUERY_INFORMATION (or its limited form); it stays owned by the caller.
    Win32TargetModules(HANDLE process, uint32_t processId) noexcept : process_(process), processId_(processId) {}

    [[nodiscard]] std::optional<std::vector<TargetModule>> modules() override;
    [[nodiscard]] unsigned pointerBytes() override;

private:
    HANDLE process_;
    uint32_t processId_;
};

// True when this program runs as a 32-bit program on 64-bit Windows.
[[nodiscard]] bool runsUnderWow64();
