#include "process/ProcessEnumerator.h"

#include "process/SystemQuery.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <utility>

namespace {

constexpr uint32_t kSnapProcess = 0x2;
constexpr uint32_t kQueryAndRead = 0x410; // PROCESS_QUERY_INFORMATION | PROCESS_VM_READ
constexpr uint32_t kQueryLimited = 0x1000; // PROCESS_QUERY_LIMITED_INFORMATION, Vista and later

// Closes a snapshot or process handle of the walk on every way out.
class WalkHandle {
public:
    WalkHandle(ProcessSystem& system, OsHandle handle) : system_(system), handle_(handle) {}
    ~WalkHandle() {
        if (handle_ != OsHandle::None) {
            system_.closeHandle(handle_);
        }
    }
    WalkHandle(const WalkHandle&) = delete;
    WalkHandle& operator=(const WalkHandle&) = delete;

    [[nodiscard]] OsHandle get() const { return handle_; }
    explicit operator bool() const { return handle_ != OsHandle::None; }

private:
    ProcessSystem& system_;
    OsHandle handle_;
};

// The executable's path through QueryFullProcessImageNameA (KERNEL32.DLL, Vista
// and later), looked up the first time a walk needs it. It names the processes
// whose modules this program cannot list (a 64-bit one, seen from a 32-bit
// program: the module calls fail with ERROR_PARTIAL_COPY) and those that grant
// only the limited query right (one that runs elevated, or is protected).
// Without it such processes are left out of the walk, as on older systems.
class ImageNameQuery {
public:
    explicit ImageNameQuery(ProcessSystem& system) : system_(system) {}

    [[nodiscard]] bool available() {
        if (!lookedUp_) {
            lookedUp_ = true;
            entry_ = system_.entryPoint(system_.moduleHandle("KERNEL32.DLL"), "QueryFullProcessImageNameA");
        }
        return entry_ != EntryPoint::None;
    }
    // The length of the path written, 0 when it cannot be had.
    [[nodiscard]] uint32_t path(OsHandle process, std::span<char> path) {
        return available() ? system_.processImageName(entry_, process, path) : 0;
    }

private:
    ProcessSystem& system_;
    bool lookedUp_ = false;
    EntryPoint entry_ = EntryPoint::None;
};

// The executable field is NUL-terminated only when shorter than the field.
std::string_view fieldText(const std::array<char, 260>& field) {
    const auto end = std::find(field.begin(), field.end(), '\0');
    return {field.data(), static_cast<size_t>(end - field.begin())};
}

} // namespace

ProcessEnumerator::ProcessEnumerator(ProcessSystem& system, SystemQuery& version) : system_(system) {
    VersionRecord record;
    isNtFamily_ =
        version.queryVersion(VersionRecordKind::Basic, record) && record.platformId == VersionRecord::kPlatformNt;
}

ProcessEnumerator::~ProcessEnumerator() { freeLibraries(); }

bool ProcessEnumerator::loadLibraries() {
    if (!isNtFamily_) {
        return true;
    }
    // A second call keeps what is loaded instead of leaking it.
    if (psapiModule_ == OsModule::None) {
        psapiModule_ = system_.loadLibrary("PSAPI.DLL");
    }
    if (vdmdbgModule_ == OsModule::None) {
        vdmdbgModule_ = system_.loadLibrary("VDMDBG.DLL");
    }
    return psapiModule_ != OsModule::None && vdmdbgModule_ != OsModule::None;
}

void ProcessEnumerator::freeLibraries() {
    if (!isNtFamily_) {
        return;
    }
    if (const OsModule vdmdbg = std::exchange(vdmdbgModule_, OsModule::None); vdmdbg != OsModule::None) {
        system_.freeLibrary(vdmdbg);
    }
    if (const OsModule psapi = std::exchange(psapiModule_, OsModule::None); psapi != OsModule::None) {
        system_.freeLibrary(psapi);
    }
}

bool ProcessEnumerator::onProcess(std::string_view /*path*/, uint32_t /*processId*/) { return true; }

bool ProcessEnumerator::enumerateProcesses() { return isNtFamily_ ? walkPsapi() : walkToolhelp(); }

bool ProcessEnumerator::walkToolhelp() {
    const OsModule kernel = system_.moduleHandle("KERNEL32.DLL");
    const EntryPoint createSnapshot = system_.entryPoint(kernel, "CreateToolhelp32Snapshot");
    const EntryPoint first = system_.entryPoint(kernel, "Process32First");
    const EntryPoint next = system_.entryPoint(kernel, "Process32Next");
    if (createSnapshot == EntryPoint::None || first == EntryPoint::None || next == EntryPoint::None) {
        return false;
    }
    const WalkHandle snapshot(system_, system_.createSnapshot(createSnapshot, kSnapProcess, 0));
    if (!snapshot) {
        return true;
    }
    ToolhelpRecord record;
    for (bool more = system_.snapshotProcess(first, snapshot.get(), record); more;
         more = system_.snapshotProcess(next, snapshot.get(), record)) {
        if (!onProcess(fieldText(record.exeFile), record.processId)) {
            break;
        }
    }
    return true;
}

bool ProcessEnumerator::walkPsapi() {
    if (psapiModule_ == OsModule::None || vdmdbgModule_ == OsModule::None) {
        return false;
    }
    // VDMEnumTaskWOWEx and GetModuleBaseNameA are never called, but a library
    // without them is not the one the walk expects.
    const EntryPoint enumTasks = system_.entryPoint(vdmdbgModule_, "VDMEnumTaskWOWEx");
    const EntryPoint enumProcesses = system_.entryPoint(psapiModule_, "EnumProcesses");
    const EntryPoint fileName = system_.entryPoint(psapiModule_, "GetModuleFileNameExA");
    const EntryPoint baseName = system_.entryPoint(psapiModule_, "GetModuleBaseNameA");
    const EntryPoint enumModules = system_.entryPoint(psapiModule_, "EnumProcessModules");
    if (enumTasks == EntryPoint::None || enumProcesses == EntryPoint::None || fileName == EntryPoint::None ||
        baseName == EntryPoint::None || enumModules == EntryPoint::None) {
        return false;
    }

    std::array<uint32_t, kMaxProcessIds> ids{};
    uint32_t bytesReturned = 0;
    if (!system_.enumProcesses(enumProcesses, ids, bytesReturned)) {
        return false;
    }
    // Never trust a count beyond the array.
    const size_t count = std::min<size_t>(bytesReturned / sizeof(uint32_t), ids.size());

    std::array<OsModule, kMaxModules> modules{};
    std::array<char, kMaxPath> path{};
    ImageNameQuery imageName(system_);
    for (size_t i = 0; i < count; ++i) {
        const WalkHandle process(system_, system_.openProcess(kQueryAndRead, ids[i]));
        uint32_t length = 0;
        if (process) {
            uint32_t bytesNeeded = 0;
            modules[0] = OsModule::None;
            if (system_.enumProcessModules(enumModules, process.get(), modules, bytesNeeded)) {
                length = system_.moduleFileName(fileName, process.get(), modules[0], path);
            }
            if (length == 0) {
                length = imageName.path(process.get(), path);
            }
        }
        // One that refuses query and read rights may still grant the limited query right.
        const WalkHandle limited(system_, !process && imageName.available()
                                              ? system_.openProcess(kQueryLimited, ids[i])
                                              : OsHandle::None);
        if (limited) {
            length = imageName.path(limited.get(), path);
        }
        if (length == 0) {
            continue;
        }
        // A path that filled the buffer is cut off and may lack its terminator.
        const std::string_view text(path.data(), std::min<size_t>(length, path.size()));
        if (!onProcess(text.substr(0, text.find('\0')), ids[i])) {
            break;
        }
    }
    return true;
}
