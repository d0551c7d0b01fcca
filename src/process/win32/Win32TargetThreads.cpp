#include "process/win32/Win32TargetThreads.h"

#include <tlhelp32.h>

#include <algorithm>

namespace {

using CreateSnapshotFn = HANDLE(WINAPI*)(DWORD flags, DWORD processId);
using ThreadStepFn = BOOL(WINAPI*)(HANDLE snapshot, THREADENTRY32* entry);
using OpenThreadFn = HANDLE(WINAPI*)(DWORD access, BOOL inherit, DWORD threadId);
#ifdef _WIN64
using Wow64ContextFn = BOOL(WINAPI*)(HANDLE thread, WOW64_CONTEXT* context);
#endif

template <typename Function>
Function kernelFunction(const char* name) {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel, name)))
                             : nullptr;
}

// Snapshots taken while threads keep appearing: a game that starts threads
// faster than they can be stopped is not written into.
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
        static const auto wow64Context = kernelFunction<Wow64ContextFn>("Wow64GetThreadContext");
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

bool Win32TargetThreads::holdNew(bool& added) {
    static const auto create = kernelFunction<CreateSnapshotFn>("CreateToolhelp32Snapshot");
    static const auto first = kernelFunction<ThreadStepFn>("Thread32First");
    static const auto next = kernelFunction<ThreadStepFn>("Thread32Next");
    static const auto openThread = kernelFunction<OpenThreadFn>("OpenThread");
    added = false;
    if (create == nullptr || first == nullptr || next == nullptr || openThread == nullptr) {
        return false;
    }
    const ProcessHandle snapshot(create(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) {
        return false;
    }
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = first(snapshot.get(), &entry); more; more = next(snapshot.get(), &entry)) {
        const DWORD id = entry.th32ThreadID;
        entry.dwSize = sizeof entry;
        if (entry.th32OwnerProcessID != processId_ ||
            std::ranges::any_of(held_, [&](const auto& h) { return h.first == id; })) {
            continue;
        }
        ProcessHandle thread(openThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, id));
        if (!thread) {
            if (GetLastError() == ERROR_INVALID_PARAMETER) {
                continue; // ended since the snapshot
            }
            return false;
        }
        if (SuspendThread(thread.get()) == static_cast<DWORD>(-1)) {
            if (exited(thread.get())) {
                continue;
            }
            return false;
        }
        held_.emplace_back(id, std::move(thread));
        added = true;
    }
    return true;
}

bool Win32TargetThreads::hold(std::vector<uint64_t>& instructionPointers) {
    release();
    instructionPointers.clear();
    // A thread stopped may have started another just before: snapshots are
    // taken until one shows no thread that is not held yet.
    bool settled = false;
    for (int round = 0; round < kRounds && !settled; ++round) {
        bool added = false;
        if (!holdNew(added)) {
            release();
            return false;
        }
        for (auto& [id, thread] : held_) {
            uint64_t at = 0;
            if (standing(thread.get(), at)) {
                continue;
            }
            if (!exited(thread.get())) {
                release();
                return false;
            }
        }
        settled = !added;
    }
    if (!settled) {
        release();
        return false;
    }
    for (const auto& [id, thread] : held_) {
        uint64_t at = 0;
        if (standing(thread.get(), at)) {
            instructionPointers.push_back(at);
        }
    }
    return true;
}

void Win32TargetThreads::release() {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
        (void)ResumeThread(it->second.get());
    }
    held_.clear();
}
