#pragma once

#include "process/ProcessSystem.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class SystemQuery;

// Walks the running processes and reports each one's executable path and id
// to onProcess: through Toolhelp on the 95/98/Me family, through PSAPI on the
// NT family (with the process's image name where its modules cannot be listed).
// Belongs to the one thread that made it.
class ProcessEnumerator {
public:
    static constexpr size_t kMaxProcessIds = 1024;
    static constexpr size_t kMaxModules = 1024;
    static constexpr size_t kMaxPath = 260; // with the terminator

    // Probes the version (basic record) to choose the family; loads nothing.
    ProcessEnumerator(ProcessSystem& system, SystemQuery& version);
    virtual ~ProcessEnumerator();
    ProcessEnumerator(const ProcessEnumerator&) = delete;
    ProcessEnumerator& operator=(const ProcessEnumerator&) = delete;

    // NT family: loads PSAPI.DLL and VDMDBG.DLL, true only if both loaded.
    // Other family: nothing to load, true.
    bool loadLibraries();
    // One walk; false when the entry points or the process list cannot be had.
    // onProcess stopping the walk still counts as a walk.
    [[nodiscard]] bool enumerateProcesses();
    // Releases what loadLibraries loaded (VDMDBG.DLL first).
    void freeLibraries();

    // One process of the walk; the path (ANSI) is valid during the call only.
    // Answer false to stop the walk.
    virtual bool onProcess(std::string_view path, uint32_t processId);

    [[nodiscard]] bool isNtFamily() const { return isNtFamily_; }

private:
    bool walkToolhelp();
    bool walkPsapi();

    ProcessSystem& system_;
    bool isNtFamily_ = false;
    OsModule psapiModule_ = OsModule::None;
    OsModule vdmdbgModule_ = OsModule::None;
};
