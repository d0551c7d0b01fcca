#pragma once

#include "fakes/EventLog.h"
#include "process/ProcessSystem.h"
#include "process/TargetProcess.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

// A target opened by the fake system. Logs "wait <id>" and "close <id>" (when
// its last owner lets go); the wait blocks until the system lets the process
// exit or a stop is requested.
class FakeTargetProcess final : public TargetProcess {
public:
    FakeTargetProcess(uint32_t id, unsigned pointerBytes, EventLog& events)
        : id_(id), pointerBytes_(pointerBytes), events_(events) {}
    ~FakeTargetProcess() override { events_.add("close " + std::to_string(id_)); }

    // The flag is never cleared, so a wait that starts after the exit returns at once.
    void markExited() {
        {
            // Changing the flag under the lock keeps a waiter from missing the notification
            // between testing its condition and going to sleep.
            std::lock_guard lock(mutex_);
            exited_ = true;
        }
        exitChanged_.notify_all();
    }
    [[nodiscard]] uint32_t id() const { return id_; }

    TargetWait waitForExit(std::stop_token stop) override {
        events_.add("wait " + std::to_string(id_));
        // A stop callback wakes a plain condition variable: the stop-token waits
        // of condition_variable_any miss wake-ups with mingw under Wine.
        bool stopped = false;
        const std::stop_callback onStop(stop, [&] {
            {
                std::lock_guard lock(mutex_);
                stopped = true;
            }
            exitChanged_.notify_all();
        });
        std::unique_lock lock(mutex_);
        exitChanged_.wait(lock, [&] { return exited_ || stopped; });
        return exited_ ? TargetWait::Exited : TargetWait::Stopped;
    }
    std::optional<std::vector<TargetModule>> modules() override { return std::nullopt; }
    unsigned pointerBytes() override { return pointerBytes_; }
    bool protect(uint64_t, uint32_t, uint32_t& previous) override {
        previous = 0x04;
        return true;
    }
    bool read(uint64_t, std::span<std::byte> out, size_t& moved) override {
        std::fill(out.begin(), out.end(), std::byte{0});
        moved = out.size();
        return true;
    }
    bool write(uint64_t, std::span<const std::byte> in, size_t& moved) override {
        moved = in.size();
        return true;
    }
    bool query(uint64_t address, MemoryRegion& region) override {
        region = MemoryRegion{address & ~uint64_t{0xFFF}, 0x1000, address & ~uint64_t{0xFFF}, MemoryRegion::kCommit,
                              0x04, MemoryRegion::kPrivate};
        return true;
    }
    bool hold(std::vector<uint64_t>& instructionPointers) override {
        instructionPointers.clear();
        return true;
    }
    void release() override {}

private:
    const uint32_t id_;
    const unsigned pointerBytes_;
    EventLog& events_;
    std::mutex mutex_;
    std::condition_variable exitChanged_;
    bool exited_ = false;
};

// The processes of a pretend machine and the libraries that walk them. Records
// every call in `calls` (names as the Win32 calls are named), and the coarse
// events "walk" and "open <id>" in the shared event log. Safe to change from a
// test thread while a watcher thread walks.
class FakeProcessSystem final : public ProcessSystem {
public:
    // With the defaults, a process that has an id and a path grants every request. An empty path
    // makes both path calls return 0, just as their failure switches do.
    struct Process {
        uint32_t id = 0;
        std::string path{};
        bool refusesQuery = false;   // OpenProcess fails for every query right, the limited one too
        bool refusesRead = false;    // OpenProcess with query and read rights fails, the limited query
                                     // right is granted (the process runs elevated)
        bool noModules = false;      // EnumProcessModules fails (a 64-bit process seen from a 32-bit one)
        bool noPath = false;         // GetModuleFileNameExA fails
        bool noImageName = false;    // QueryFullProcessImageNameA fails
        // openTarget() looks at this switch alone; the two refusals above affect only
        // openProcess().
        bool refusesTarget = false;  // OpenProcess with all rights fails, with `refusal`
        SystemError refusal{5, "Access is denied."};
        unsigned pointerBytes = 4;   // of the opened target
    };

    explicit FakeProcessSystem(EventLog& events) : events_(events) {}

    // --- Set by the test ---
    void start(Process process) {
        std::lock_guard lock(mutex_);
        // Ids are not checked for duplicates: find() sees the first process with an id, while
        // exit() removes them all.
        processes_.push_back(std::move(process));
    }
    // The process ends: it leaves the list and its opened targets see it exit.
    void exit(uint32_t id) {
        // Strong references keep the targets alive until they are marked, even if their last owner
        // lets go meanwhile; "close" is then logged from this thread.
        std::vector<std::shared_ptr<FakeTargetProcess>> opened;
        {
            std::lock_guard lock(mutex_);
            // The process leaves the list before any waiter wakes, so a watcher that walks again
            // on seeing the exit no longer finds it.
            std::erase_if(processes_, [&](const Process& p) { return p.id == id; });
            for (const auto& weak : targets_) {
                if (auto target = weak.lock(); target && target->id() == id) {
                    opened.push_back(std::move(target));
                }
            }
        }
        for (const auto& target : opened) {
            target->markExited();
        }
    }
    // Names must match what the caller passes exactly, case included.
    std::set<std::string> missingLibraries; // LoadLibraryA fails for these
    std::set<std::string> missingEntries;   // GetProcAddress fails for these
    bool snapshotFails = false;
    bool enumProcessesFails = false;

    // --- Read by the test ---
    [[nodiscard]] std::vector<std::string> takeCalls() {
        std::lock_guard lock(mutex_);
        return std::exchange(calls_, {});
    }
    // Snapshots and process handles of the walk still open.
    [[nodiscard]] size_t openHandles() const {
        std::lock_guard lock(mutex_);
        return handles_.size();
    }
    [[nodiscard]] size_t loadedLibraries() const {
        std::lock_guard lock(mutex_);
        // Each load counts until it is freed, so loading one name twice counts two. The module
        // from moduleHandle() is not counted.
        return libraries_.size();
    }

    // --- ProcessSystem ---
    OsModule loadLibrary(const char* name) override {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::string("LoadLibraryA ") + name);
        if (missingLibraries.contains(name)) {
            return OsModule::None;
        }
        const auto module = static_cast<OsModule>(0x100 + nextToken_++);
        libraries_[module] = name;
        return module;
    }
    void freeLibrary(OsModule module) override {
        std::lock_guard lock(mutex_);
        // An unknown or already freed module is recorded with an empty name instead of throwing.
        calls_.push_back("FreeLibrary " + libraries_[module]);
        libraries_.erase(module);
    }
    OsModule moduleHandle(const char* name) override {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::string("GetModuleHandleA ") + name);
        return kKernel;
    }
    EntryPoint entryPoint(OsModule module, const char* name) override {
        std::lock_guard lock(mutex_);
        // A module that is not loaded throws std::out_of_range here, so entry points must be
        // looked up before the library is freed.
        const std::string library = module == kKernel ? "KERNEL32.DLL" : libraries_.at(module);
        calls_.push_back("GetProcAddress " + library + " " + name);
        if (missingEntries.contains(name)) {
            return EntryPoint::None;
        }
        entryNames_.push_back(name);
        // The token is the name's position counted from 1, which nameOf() reverses. It still
        // resolves after its library is freed.
        return static_cast<EntryPoint>(entryNames_.size());
    }
    OsHandle createSnapshot(EntryPoint create, uint32_t flags, uint32_t processId) override {
        // Logged before the failure switch is tested, so a failed walk counts as a walk too.
        events_.add("walk");
        std::lock_guard lock(mutex_);
        calls_.push_back(nameOf(create) + " " + std::to_string(flags) + " " + std::to_string(processId));
        if (snapshotFails) {
            return OsHandle::None;
        }
        const OsHandle handle = newHandle("snapshot", 0);
        // The walk gets its own copy of the list; processes that start or exit later do not change
        // it.
        snapshots_[handle] = Snapshot{processes_, 0};
        return handle;
    }
    bool snapshotProcess(EntryPoint step, OsHandle snapshot, ToolhelpRecord& record) override {
        std::lock_guard lock(mutex_);
        const std::string name = nameOf(step);
        calls_.push_back(name);
        Snapshot& s = snapshots_.at(snapshot);
        // Only "Process32First" rewinds. With two processes, First gives index 0, the next step
        // index 1, and the one after returns false and leaves the record untouched.
        s.next = name == "Process32First" ? 0 : s.next;
        if (s.next >= s.processes.size()) {
            return false;
        }
        const Process& p = s.processes[s.next++];
        record.processId = p.id;
        record.exeFile.fill('\0');
        // At most one character less than the field is copied, so the zero fill leaves a
        // terminator after a cut path.
        std::memcpy(record.exeFile.data(), p.path.data(), std::min(p.path.size(), record.exeFile.size() - 1));
        return true;
    }
    bool enumProcesses(EntryPoint enumerate, std::span<uint32_t> ids, uint32_t& bytesReturned) override {
        events_.add("walk");
        std::lock_guard lock(mutex_);
        calls_.push_back(nameOf(enumerate) + " " + std::to_string(ids.size_bytes()));
        if (enumProcessesFails) {
            return false;
        }
        // Ids that do not fit are dropped silently. Three processes and room for two report 8
        // bytes, the whole buffer, which is the caller's only hint to retry with a larger one.
        const size_t count = std::min(ids.size(), processes_.size());
        for (size_t i = 0; i < count; ++i) {
            ids[i] = processes_[i].id;
        }
        bytesReturned = static_cast<uint32_t>(count * sizeof(uint32_t));
        return true;
    }
    OsHandle openProcess(uint32_t access, uint32_t processId) override {
        std::lock_guard lock(mutex_);
        calls_.push_back("OpenProcess " + hex(access) + " " + std::to_string(processId));
        const Process* p = find(processId);
        // The limited right must be asked for alone: combined with any other bit, it is refused as
        // well.
        if (p == nullptr || p->refusesQuery || (p->refusesRead && access != kQueryLimited)) {
            return OsHandle::None;
        }
        return newHandle("process", processId);
    }
    bool enumProcessModules(EntryPoint enumerate, OsHandle process, std::span<OsModule> modules,
                            uint32_t& bytesNeeded) override {
        std::lock_guard lock(mutex_);
        const uint32_t id = handles_.at(process).second;
        calls_.push_back(nameOf(enumerate) + " " + std::to_string(id) + " " + std::to_string(modules.size()));
        const Process* p = find(id);
        // A handle outlives its process: after exit() it can still be closed, but the lookups
        // through it fail.
        if (p == nullptr || p->noModules) {
            return false;
        }
        // The caller must pass room for at least one module. The token is derived from the id, 7
        // giving 0x10007, and moduleFileName() accepts only the one that belongs to its process.
        modules[0] = static_cast<OsModule>(0x10000 + id);
        bytesNeeded = static_cast<uint32_t>(sizeof(OsModule));
        return true;
    }
    uint32_t moduleFileName(EntryPoint fileName, OsHandle process, OsModule module, std::span<char> path) override {
        std::lock_guard lock(mutex_);
        const uint32_t id = handles_.at(process).second;
        calls_.push_back(nameOf(fileName) + " " + std::to_string(id) + " " + std::to_string(path.size()));
        const Process* p = find(id);
        if (p == nullptr || p->noPath || module != static_cast<OsModule>(0x10000 + id)) {
            return 0;
        }
        // Like the real call: cut to the buffer, terminated only when shorter.
        const size_t copied = std::min(p->path.size(), path.size());
        std::memcpy(path.data(), p->path.data(), copied);
        if (copied < path.size()) {
            path[copied] = '\0';
        }
        // A result equal to the buffer's size may mean a cut path. Eight characters return 8 from
        // a buffer of 8, without a terminator, and also from a buffer of 9, with one.
        return static_cast<uint32_t>(copied);
    }
    uint32_t processImageName(EntryPoint query, OsHandle process, std::span<char> path) override {
        std::lock_guard lock(mutex_);
        const uint32_t id = handles_.at(process).second;
        calls_.push_back(nameOf(query) + " " + std::to_string(id) + " " + std::to_string(path.size()));
        const Process* p = find(id);
        // Like the real call: a path that does not fit with its terminator fails.
        if (p == nullptr || p->noImageName || p->path.size() >= path.size()) {
            return 0;
        }
        std::memcpy(path.data(), p->path.c_str(), p->path.size() + 1);
        // The length leaves out the terminator, so eight characters need a buffer of 9 and return
        // 8.
        return static_cast<uint32_t>(p->path.size());
    }
    void closeHandle(OsHandle handle) override {
        std::lock_guard lock(mutex_);
        // These names refer into the map entry, so the call is recorded before the entry is
        // erased. Closing a handle twice throws here.
        const auto& [kind, id] = handles_.at(handle);
        calls_.push_back("CloseHandle " + kind + " " + std::to_string(id));
        snapshots_.erase(handle);
        handles_.erase(handle);
    }
    TargetOpening openTarget(uint32_t access, uint32_t processId) override {
        std::shared_ptr<FakeTargetProcess> target;
        {
            std::lock_guard lock(mutex_);
            calls_.push_back("OpenProcess " + hex(access) + " " + std::to_string(processId));
            const Process* p = find(processId);
            if (p == nullptr) {
                return {.refusal = {87, "The parameter is incorrect."}}; // what a gone process answers
            }
            if (p->refusesTarget) {
                return {.refusal = p->refusal};
            }
            target = std::make_shared<FakeTargetProcess>(processId, p->pointerBytes, events_);
            // Lookup and registration share one lock, so exit() either comes first and the opening
            // is refused, or finds this target and marks it.
            targets_.push_back(target);
        }
        // Logged only on success and after registration, so a test may call exit() as soon as it
        // sees the event.
        events_.add("open " + std::to_string(processId));
        return {.process = target};
    }

private:
    static constexpr OsModule kKernel = static_cast<OsModule>(0x10);
    static constexpr uint32_t kQueryLimited = 0x1000;
    struct Snapshot {
        std::vector<Process> processes;
        size_t next = 0;
    };

    static std::string hex(uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%X", value);
        return text;
    }
    std::string nameOf(EntryPoint entry) const {
        const auto index = static_cast<size_t>(entry);
        return index >= 1 && index <= entryNames_.size() ? entryNames_[index - 1] : "<bad entry point>";
    }
    // The result points into processes_, so callers must hold mutex_ for as long as they use it.
    const Process* find(uint32_t id) const {
        const auto it = std::find_if(processes_.begin(), processes_.end(), [&](const Process& p) { return p.id == id; });
        return it == processes_.end() ? nullptr : &*it;
    }
    OsHandle newHandle(std::string kind, uint32_t id) {
        const auto handle = static_cast<OsHandle>(0x1000 + nextToken_++);
        handles_[handle] = {std::move(kind), id};
        return handle;
    }

    EventLog& events_;
    mutable std::mutex mutex_;
    std::vector<Process> processes_;
    std::vector<std::string> calls_;
    std::vector<std::string> entryNames_;
    std::map<OsModule, std::string> libraries_;
    std::map<OsHandle, std::pair<std::string, uint32_t>> handles_;
    std::map<OsHandle, Snapshot> snapshots_;
    // Weak, so that the system does not delay a "close"; expired entries stay and exit() skips
    // them.
    std::vector<std::weak_ptr<FakeTargetProcess>> targets_;
    // Shared by modules and handles and never reset, so a closed handle's value is not given out
    // again and its late use is noticed.
    size_t nextToken_ = 0;
};
