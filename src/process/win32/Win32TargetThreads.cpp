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

bool Win32TargetThreads::stop(DWORD id, ProcessHandle thread, bool& added) {
    if (SuspendThread(thread.get()) == static_cast<DWORD>(-1)) {
        return exited(thread.get()); // one that has ended meanwhile runs no code
    }
    Held h{id, std::move(thread), false, 0};
    h.standsKnown = standing(h.thread.get(), h.at);
    if (!h.standsKnown && !exited(h.thread.get())) {
        (void)ResumeThread(h.thread.get());
        return false;
    }
    held_.push_back(std::move(h));
    added = true;
    return true;
}

bool Win32TargetThreads::holdNew(bool& added) {
    static const auto next = function<NextThreadFn>(L"ntdll.dll", "NtGetNextThread");
    static const auto threadId = function<ThreadIdFn>(L"kernel32.dll", "GetThreadId");
    if (next == nullptr || threadId == nullptr) {
        return holdListed(added);
    }
    ProcessHandle previous; // the walk goes on from the thread it found last
    for (;;) {
        HANDLE found = nullptr;
        if (next(process_, previous.get(), kThreadAccess, 0, 0, &found) < 0) {
            return true; // no more threads
        }
        previous.reset(found);
        const DWORD id = threadId(found);
        if (id == 0) {
            return false;
        }
        if (held(id)) {
            continue;
        }
        HANDLE own = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), found, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
            return false;
        }
        if (!stop(id, ProcessHandle(own), added)) {
            return false;
        }
    }
}

bool Win32TargetThreads::holdListed(bool& added) {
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
        if (!stop(entry.th32ThreadID, std::move(thread), added)) {
            return false;
        }
    }
    return true;
}

bool Win32TargetThreads::hold(std::vector<uint64_t>& instructionPointers) {
    release();
    instructionPointers.clear();
    // A thread may have started another just before it stopped: the threads
    // are walked again until a walk finds none that is not held.
    bool settled = false;
    for (int round = 0; round < kRounds && !settled; ++round) {
        bool added = false;
        if (!holdNew(added)) {
            release();
            return false;
        }
        settled = !added;
    }
    if (!settled) {
        release();
        return false;
    }
    for (const Held& h : held_) {
        if (h.standsKnown) {
            instructionPointers.push_back(h.at);
        }
    }
    return true;
}

void Win32TargetThreads::release() {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
        (void)ResumeThread(it->thread.get());
    }
    held_.clear();
}
