#pragma once

#include "process/ProcessSystem.h"

// The process walk's calls on Win32: libraries and entry points through
// LoadLibraryA and GetProcAddress, the walk's functions called through the
// entry points the caller looked up, handles turned into OsHandle values here
// (INVALID_HANDLE_VALUE becomes None).
class Win32ProcessSystem final : public ProcessSystem {
public:
    [[nodiscard]] OsModule loadLibrary(const char* name) override;
    void freeLibrary(OsModule module) override;
    [[nodiscard]] OsModule moduleHandle(const char* name) override;
    [[nodiscard]] EntryPoint entryPoint(OsModule module, const char* name) override;
    [[nodiscard]] OsHandle createSnapshot(EntryPoint create, uint32_t flags, uint32_t processId) override;
    [[nodiscard]] bool snapshotProcess(EntryPoint step, OsHandle snapshot, ToolhelpRecord& record) override;
    [[nodiscard]] bool enumProcesses(EntryPoint enumerate, std::span<uint32_t> ids, uint32_t& bytesReturned) override;
    [[nodiscard]] OsHandle openProcess(uint32_t access, uint32_t processId) override;
    [[nodiscard]] bool enumProcessModules(EntryPoint enumerate, OsHandle process, std::span<OsModule> modules,
                                          uint32_t& bytesNeeded) override;
    [[nodiscard]] uint32_t moduleFileName(EntryPoint fileName, OsHandle process, OsModule module,
                                          std::span<char> path) override;
    [[nodiscard]] uint32_t processImageName(EntryPoint query, OsHandle process, std::span<char> path) override;
    void closeHandle(OsHandle handle) override;
    // The refusal's code is GetLastError() right after OpenProcess.
    [[nodiscard]] TargetOpening openTarget(uint32_t access, uint32_t processId) override;
};
