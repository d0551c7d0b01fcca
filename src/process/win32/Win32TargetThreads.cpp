#include "process/win32/Win32TargetThreads.h"

#include <tlhelp32.h>

namespace {

using NextThreadFn = LONG(NTAPI*)(HANDLE process, HANDLE thread, ACCESS_MASK access, ULONG attributes, ULONG flags,
                                  HANDLE* next);
using CreateSnapshotFn = HANDLE(WINAPI*)(DWORD flags, DWORD processId);
using ThreadStepFn = BOOL(WINAPI*)(HANDLE snapshot, THREADENTRY32* entry);
using OpenThreadFn = HANDLE(WINAPI*)(DWORD access, BOOL inherit, DWORD threadId);
using ThreadIdFn = DWORD(WINAPI*)(HANDLE thread);
#ifdef _WIN64
using Wow64ContextFn = BOOL(WINAPI*)(HANDLE thread, WOW64_CONTEXT* context);
#endif

template <typename Function>
Function function(const wchar_t* library, const char* name) {
    const HMODULE module = GetModuleHandleW(library);
    return module != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                             : nullptr;
}

constexpr DWORD kThreadAccess = THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION;
constexpr LONG kNoMoreEntries = static_cast<LONG>(0x8000001A); // STATUS_NO_MORE_ENTRIES: the walk is over
// Walks while threads keep appearing: a game that starts threads faster than
// they can be stopped is not written into.
constexpr int kRounds = 8;

bool exited(HANDLE thread) {
    DWORD code = 0;
    return GetExitCodeThread(thread, &code) != FALSE && code != STILL_ACTIVE;
}

} // namespace

bool Win32TargetThreads::standing(HANDLE thread, uint64_t& at) const {
    // GetThreadContext also waits until the suspension has taken effect:
    // SuspendThread only asks for it.
#ifdef _WIN64
    if (wow64Game_) {
        static const auto wow64Context = function<Wow64ContextFn>(L"kernel32.dll", "Wow64GetThreadContext");
        WOW64_CONTEXT context{};
        context.ContextFlags = WOW64_CONTEXT_CONTROL;
        if (wow64Context == nullptr || !wow64Context(thread, &context)) {
            return false;
        }
        at = context.Eip;
        return true;
    }
    alignas(16) CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    if (!GetThreadContext(thread, &context)) {
        return false;
    }
    at = context.Rip;
#else
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    if (!GetThreadContext(thread, &context)) {
        return false;
    }
    at = context.Eip;
#endif
    return true;
}

bool Win32TargetThreads::held(DWORD id) const {
    for (const Held& h : held_) {
        if (h.id == id) {
            return true;
        }
    }
    return false;
}

bool Win32TargetThreads::stop(Found found) {
    if (SuspendThread(found.thread.get()) == static_cast<DWORD>(-1)) {
        return exited(found.thread.get()); // one that has ended meanwhile runs no code
    }
    held_.push_back({found.id, std::move(found.thread), false, 0});
    return true;
}

bool Win32TargetThreads::findNew(std::vector<Found>& fresh) {
    static const auto next = function<NextThreadFn>(L"ntdll.dll", "NtGetNextThread");
    static const auto threadId = function<ThreadIdFn>(L"kernel32.dll", "GetThreadId");
    if (next == nullptr || threadId == nullptr) {
        return findListed(fresh);
    }
    HANDLE previous = nullptr; // the walk goes on from the thread it found last
    for (;;) {
        HANDLE found = nullptr;
        const LONG status = next(process_, previous, kThreadAccess, 0, 0, &found);
        if (status == kNoMoreEntries) {
            return true;
        }
        if (status < 0) {
            return false; // not walked (a handle without the right to): not known to be none
        }
        previous = found;
        const DWORD id = threadId(found);
        if (id != 0 && !held(id)) {
            fresh.push_back({id, ProcessHandle(found)});
            continue;
        }
        walked_.emplace_back(found);
        if (id == 0) {
            return false;
        }
    }
}

bool Win32TargetThreads::findListed(std::vector<Found>& fresh) {
    static const auto create = function<CreateSnapshotFn>(L"kernel32.dll", "CreateToolhelp32Snapshot");
    static const auto first = function<ThreadStepFn>(L"kernel32.dll", "Thread32First");
    static const auto step = function<ThreadStepFn>(L"kernel32.dll", "Thread32Next");
    static const auto openThread = function<OpenThreadFn>(L"kernel32.dll", "OpenThread");
    if (create == nullptr || first == nullptr || step == nullptr || openThread == nullptr) {
        return false;
    }
    const ProcessHandle snapshot(create(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) {
        return false;
    }
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = first(snapshot.get(), &entry); more; more = step(snapshot.get(), &entry)) {
        entry.dwSize = sizeof entry;
        if (entry.th32OwnerProcessID != processId_ || held(entry.th32ThreadID)) {
            continue;
        }
        ProcessHandle thread(openThread(kThreadAccess, FALSE, entry.th32ThreadID));
        if (!thread) {
            if (GetLastError() == ERROR_INVALID_PARAMETER) {
                continue; // ended since the snapshot
            }
            return false;
        }
        fresh.push_back({entry.th32ThreadID, std::move(thread)});
    }
    return true;
}

bool Win32TargetThreads::hold(std::vector<uint64_t>& instructionPointers) {
    release();
    instructionPointers.clear();
    // The first walk runs while the game runs. A thread may have started
    // another just before it stopped, so the threads are walked again, each
    // walk after every thread found before has surely stopped, until a walk
    // finds none that is not held.
    for (int round = 0; round < kRounds; ++round) {
        std::vector<Found> fresh;
        if (!findNew(fresh)) {
            release();
            return false;
        }
        if (fresh.empty()) {
            for (const Held& h : held_) {
                if (h.standsKnown) {
                    instructionPointers.push_back(h.at);
                }
            }
            return true;
        }
        const size_t firstNew = held_.size();
        for (Found& found : fresh) {
            if (!stop(std::move(found))) {
                release();
                return false;
            }
        }
        // SuspendThread only asks; the context is told once the thread has stopped.
        for (size_t i = firstNew; i < held_.size(); ++i) {
            Held& h = held_[i];
            h.standsKnown = standing(h.thread.get(), h.at);
            if (!h.standsKnown && !exited(h.thread.get())) {
                release();
                return false;
            }
        }
    }
    release();
    return false;
}

void Win32TargetThreads::release() {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
        (void)ResumeThread(it->thread.get());
    }
    // The handles close once every thread runs again: each close is a call too.
    held_.clear();
    walked_.clear();
}
