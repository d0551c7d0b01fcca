#include "trainer-pack/inspect/TargetAccess.h"

#include "trainer-pack/common/ExitCode.h"
#include "common/win32/ProcessHandle.h"
#include "process/win32/Win32TargetProcess.h"

#include <string>

namespace {

std::string openFailure(uint32_t processId, DWORD error) {
    const std::string lead = "process " + std::to_string(processId) + " cannot be opened for reading: ";
    switch (error) {
    case ERROR_INVALID_PARAMETER:
        return lead + "there is no such process";
    case ERROR_ACCESS_DENIED:
        return lead + "access is denied (the game runs elevated or is protected; run trainer-pack as administrator)";
    default:
        return lead + "system error " + std::to_string(error);
    }
}

} // namespace

ReadableTarget openTargetForReading(uint32_t processId) {
    // Reading memory and asking for the bitness is all that resolving takes.
    ProcessHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (!process) {
        throw CommandFailure{ExitCode::FileError, openFailure(processId, GetLastError())};
    }
    // Win32ProcessMemory and Win32TargetModules over the one handle, closed with the object.
    const auto target = std::make_shared<Win32TargetProcess>(std::move(process), processId);
    return {target, target};
}
