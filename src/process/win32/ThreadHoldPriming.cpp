#include "process/win32/ThreadHoldPriming.h"

#include "common/win32/WindowsApi.h"

namespace {

// Where Dr0 points for a moment: no breakpoint is enabled (Dr7 stays 0), so nothing ever fires.
const volatile char kInertAddress = 0;

bool underWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace

bool primeThreadHolds() {
    if (!underWine()) {
        return false;
    }
    alignas(16) CONTEXT context{};
    context.ContextFlags = CONTEXT_DEBUG_REGISTERS;
    if (!GetThreadContext(GetCurrentThread(), &context)) {
        return false;
    }
    if (context.Dr7 != 0) {
        return false; // someone set breakpoints here (a debugger): leave them be
    }
    // Wine takes the calling thread's own registers to its server only when
    // they change: Dr0 moves to an address and comes back.
    const auto original = context.Dr0;
    context.Dr0 = reinterpret_cast<uintptr_t>(&kInertAddress);
    if (!SetThreadContext(GetCurrentThread(), &context)) {
        return false;
    }
    context.Dr0 = original;
    return SetThreadContext(GetCurrentThread(), &context) != FALSE;
}
