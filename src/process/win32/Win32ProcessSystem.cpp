#include "process/win32/Win32ProcessSystem.h"

#include "common/win32/SystemErrorText.h"
#include "process/win32/Win32TargetProcess.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tlhelp32.h>

namespace {

// The ANSI forms, whatever UNICODE says.
using CreateSnapshotFn = HANDLE(WINAPI*)(DWORD flags, DWORD processId);
using ProcessStepFn = BOOL(WINAPI*)(HANDLE snapshot, tagPROCESSENTRY32* record);
using EnumProcessesFn = BOOL(WINAPI*)(DWORD* ids, DWORD bytes, DWORD* bytesReturned);
using EnumProcessModulesFn = BOOL(WINAPI*)(HANDLE process, HMODULE* modules, DWORD bytes, DWORD* bytesNeeded);
using ModuleFileNameFn = DWORD(WINAPI*)(HANDLE process, HMODULE module, char* path, DWORD size);
using ImageNameFn = BOOL(WINAPI*)(HANDLE process, DWORD flags, char* path, DWORD* size);

#if !defined(_WIN64)
static_assert(sizeof(tagPROCESSENTRY32) == 296, "the Toolhelp record of a 32-bit program");
#endif

template <typename Function>
Function call(EntryPoint entry) {
    return reinterpret_cast<Function>(static_cast<std::uintptr_t>(entry));
}

HMODULE toModule(OsModule module) { return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(module)); }
OsModule fromModule(HMODULE module) { return static_cast<OsModule>(reinterpret_cast<std::uintptr_t>(module)); }
HANDLE toHandle(OsHandle handle) { return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle)); }
OsHandle fromHandle(HANDLE handle) {
    return handle == nullptr || handle == INVALID_HANDLE_VALUE ? OsHandle::None
                                                               : static_cast<OsHandle>(reinterpret_cast<std::uintptr_t>(handle));
}

} // namespace

OsModule Win32ProcessSystem::loadLibrary(const char* name) { return fromModule(LoadLibraryA(name)); }

void Win32ProcessSystem::freeLibrary(OsModule module) { FreeLibrary(toModule(module)); }

OsModule Win32ProcessSystem::moduleHandle(const char* name) { return fromModule(GetModuleHandleA(name)); }

EntryPoint Win32ProcessSystem::entryPoint(OsModule module, const char* name) {
    if (module == OsModule::None) {
        return EntryPoint::None; // a null module would look in this program itself
    }
    return static_cast<EntryPoint>(reinterpret_cast<std::uintptr_t>(GetProcAddress(toModule(module), name)));
}

OsHandle Win32ProcessSystem::createSnapshot(EntryPoint create, uint32_t flags, uint32_t processId) {
    return fromHandle(call<CreateSnapshotFn>(create)(flags, processId));
}

bool Win32ProcessSystem::snapshotProcess(EntryPoint step, OsHandle snapshot, ToolhelpRecord& record) {
    tagPROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    if (!call<ProcessStepFn>(step)(toHandle(snapshot), &entry)) {
        return false;
    }
    record.processId = entry.th32ProcessID;
    static_assert(sizeof entry.szExeFile == std::tuple_size_v<decltype(record.exeFile)>);
    std::memcpy(record.exeFile.data(), entry.szExeFile, record.exeFile.size());
    return true;
}

bool Win32ProcessSystem::enumProcesses(EntryPoint enumerate, std::span<uint32_t> ids, uint32_t& bytesReturned) {
    std::array<DWORD, 1024> buffer{};
    const size_t capacity = std::min(ids.size(), buffer.size());
    DWORD returned = 0;
    if (!call<EnumProcessesFn>(enumerate)(buffer.data(), static_cast<DWORD>(capacity * sizeof(DWORD)), &returned)) {
        return false;
    }
    std::copy_n(buffer.begin(), std::min<size_t>(returned / sizeof(DWORD), capacity), ids.begin());
    bytesReturned = returned;
    return true;
}

OsHandle Win32ProcessSystem::openProcess(uint32_t access, uint32_t processId) {
    return fromHandle(OpenProcess(access, FALSE, processId));
}

bool Win32ProcessSystem::enumProcessModules(EntryPoint enumerate, OsHandle process, std::span<OsModule> modules,
                                            uint32_t& bytesNeeded) {
    std::array<HMODULE, 1024> buffer{};
    const size_t capacity = std::min(modules.size(), buffer.size());
    DWORD needed = 0;
    if (!call<EnumProcessModulesFn>(enumerate)(toHandle(process), buffer.data(),
                                               static_cast<DWORD>(capacity * sizeof(HMODULE)), &needed)) {
        return false;
    }
    const size_t count = std::min<size_t>(needed / sizeof(HMODULE), capacity);
    std::transform(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count), modules.begin(), fromModule);
    bytesNeeded = needed;
    return true;
}

uint32_t Win32ProcessSystem::moduleFileName(EntryPoint fileName, OsHandle process, OsModule module,
                                            std::span<char> path) {
    return call<ModuleFileNameFn>(fileName)(toHandle(process), toModule(module), path.data(),
                                            static_cast<DWORD>(path.size()));
}

uint32_t Win32ProcessSystem::processImageName(EntryPoint query, OsHandle process, std::span<char> path) {
    DWORD size = static_cast<DWORD>(path.size()); // in: the buffer; out: the length without the terminator
    if (!call<ImageNameFn>(query)(toHandle(process), 0, path.data(), &size)) {
        return 0;
    }
    return size;
}

void Win32ProcessSystem::closeHandle(OsHandle handle) { CloseHandle(toHandle(handle)); }

TargetOpening Win32ProcessSystem::openTarget(uint32_t access, uint32_t processId) {
    HANDLE opened = OpenProcess(access, FALSE, processId);
    if (opened == nullptr) {
        const DWORD error = GetLastError();
        return {.refusal = {error, systemErrorText(error)}};
    }
    return {.process = std::make_shared<Win32TargetProcess>(ProcessHandle(opened), processId)};
}
