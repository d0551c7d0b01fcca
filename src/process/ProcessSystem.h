#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

class TargetProcess;

// OS objects as the process walk sees them: opaque values, 0 when there is none.
enum class OsModule : std::uintptr_t { None = 0 };   // a loaded library, or a module of another process
enum class OsHandle : std::uintptr_t { None = 0 };   // a process snapshot or a process handle
enum class EntryPoint : std::uintptr_t { None = 0 }; // a function of a library, looked up by name

// One process of a Toolhelp snapshot: its id and its executable field (NUL-terminated
// when shorter than the field).
struct ToolhelpRecord {
    uint32_t processId = 0;
    std::array<char, 260> exeFile{};
};

// Why the system refused a call: its error code, and its message for that code
// (UTF-8, without the line break it ends with; empty when the system has none).
struct SystemError {
    uint32_t code = 0;
    std::string text{};
};

// The answer to opening the target: the process, or why the system refused it.
struct TargetOpening {
    std::shared_ptr<TargetProcess> process{}; // null when refused
    SystemError refusal{};                    // set when refused
};

// The OS services behind the process walk and the opening of the target. Each
// call reports the platform's answer as it is; the order of calls, the limits
// and the closing of every handle live in ProcessEnumerator and ProcessFinder.
// The walk calls go through entry points that the caller looked up by name;
// a backend only forwards to them.
class ProcessSystem {
public:
    virtual ~ProcessSystem() = default;

    [[nodiscard]] virtual OsModule loadLibrary(const char* name) = 0;
    virtual void freeLibrary(OsModule module) = 0;
    // A library already loaded in this process (not counted as a load).
    [[nodiscard]] virtual OsModule moduleHandle(const char* name) = 0;
    [[nodiscard]] virtual EntryPoint entryPoint(OsModule module, const char* name) = 0;

    // CreateToolhelp32Snapshot through `create`.
    [[nodiscard]] virtual OsHandle createSnapshot(EntryPoint create, uint32_t flags, uint32_t processId) = 0;
    // Process32First or Process32Next through `step`; false when there is no record.
    [[nodiscard]] virtual bool snapshotProcess(EntryPoint step, OsHandle snapshot, ToolhelpRecord& record) = 0;

    // EnumProcesses through `enumerate`: ids into `ids`, their size in bytes into `bytesReturned`.
    [[nodiscard]] virtual bool enumProcesses(EntryPoint enumerate, std::span<uint32_t> ids,
                                             uint32_t& bytesReturned) = 0;
    [[nodiscard]] virtual OsHandle openProcess(uint32_t access, uint32_t processId) = 0;
    // EnumProcessModules through `enumerate`; the executable's module comes first.
    [[nodiscard]] virtual bool enumProcessModules(EntryPoint enumerate, OsHandle process,
                                                  std::span<OsModule> modules, uint32_t& bytesNeeded) = 0;
    // GetModuleFileNameExA through `fileName`: the length of the path written, 0 on failure.
    [[nodiscard]] virtual uint32_t moduleFileName(EntryPoint fileName, OsHandle process, OsModule module,
                                                  std::span<char> path) = 0;
    // QueryFullProcessImageNameA through `query`, Win32 path form: the length of
    // the path written, 0 on failure (a path longer than the buffer fails).
    [[nodiscard]] virtual uint32_t processImageName(EntryPoint query, OsHandle process, std::span<char> path) = 0;
    virtual void closeHandle(OsHandle handle) = 0;

    // Opens a process to follow as the target, or tells why the system refused
    // it. The handle closes when the last owner lets go of the object.
    [[nodiscard]] virtual TargetOpening openTarget(uint32_t access, uint32_t processId) = 0;
};
