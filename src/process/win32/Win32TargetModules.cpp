#include "process/win32/Win32TargetModules.h"

#include "common/win32/ProcessHandle.h"
#include "common/win32/WideText.h"

#include <tlhelp32.h>

namespace {

using CreateSnapshotFn = HANDLE(WINAPI*)(DWORD flags, DWORD processId);
using ModuleStepFn = BOOL(WINAPI*)(HANDLE snapshot, MODULEENTRY32W* entry);
using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE process, BOOL* wow64);

template <typename Function>
Function kernelFunction(const char* name) {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel, name)))
                             : nullptr;
}

// Whether `process` is a 32-bit program on 64-bit Windows; none when the system cannot tell.
std::optional<bool> isWow64(HANDLE process) {
    const auto query = kernelFunction<IsWow64ProcessFn>("IsWow64Process");
    BOOL wow64 = FALSE;
    if (query == nullptr || !query(process, &wow64)) {
        return std::nullopt;
    }
    return wow64 != FALSE;
}

constexpr int kSnapshotTries = 5;

// The width of the image mapped at `base`, from the magic of its optional
// header (PE32 or PE32+); 0 when its headers cannot be read.
unsigned imageWidth(HANDLE process, uintptr_t base) {
    constexpr uintptr_t kNewHeaderOffset = 0x3C;  // IMAGE_DOS_HEADER::e_lfanew
    constexpr uintptr_t kOptionalMagicOffset = 0x18; // IMAGE_NT_HEADERS: signature, file header, then the magic
    LONG newHeader = 0;
    WORD magic = 0;
    SIZE_T count = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<void*>(base + kNewHeaderOffset), &newHeader, sizeof newHeader,
                           &count) ||
        newHeader <= 0 || newHeader > 0x10000 ||
        !ReadProcessMemory(process,
                           reinterpret_cast<void*>(base + static_cast<uintptr_t>(newHeader) + kOptionalMagicOffset),
                           &magic, sizeof magic, &count)) {
        return 0;
    }
    return magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC ? 4 : magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC ? 8 : 0;
}

} // namespace

bool runsUnderWow64() { return isWow64(GetCurrentProcess()).value_or(false); }

std::optional<std::vector<TargetModule>> Win32TargetModules::modules() {
    const auto create = kernelFunction<CreateSnapshotFn>("CreateToolhelp32Snapshot");
    const auto first = kernelFunction<ModuleStepFn>("Module32FirstW");
    const auto next = kernelFunction<ModuleStepFn>("Module32NextW");
    if (create == nullptr || first == nullptr || next == nullptr) {
        return std::nullopt;
    }
    // The 32-bit modules of a 32-bit target are listed apart from its 64-bit ones.
    ProcessHandle snapshot;
    for (int i = 0; i < kSnapshotTries && !snapshot; ++i) {
        snapshot.reset(create(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, processId_));
        // A target that is loading a module meanwhile makes the snapshot fail
        // with ERROR_BAD_LENGTH; another try usually succeeds.
        if (!snapshot && GetLastError() != ERROR_BAD_LENGTH) {
            return std::nullopt;
        }
    }
    if (!snapshot) {
        return std::nullopt;
    }
    // Only a 32-bit target on 64-bit Windows has modules of two widths; its
    // 64-bit ones may lie below 4 GiB too (on Windows 7), so their headers tell.
    const bool twoWidths = isWow64(process_).value_or(false);
    std::vector<TargetModule> list;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = first(snapshot.get(), &entry); more; more = next(snapshot.get(), &entry)) {
        const auto base = reinterpret_cast<uintptr_t>(entry.modBaseAddr);
        list.push_back({utf8(entry.szModule), base, entry.modBaseSize, twoWidths ? imageWidth(process_, base) : 0});
        entry.dwSize = sizeof entry;
    }
    return list;
}

unsigned Win32TargetModules::pointerBytes() {
    if (isWow64(process_).value_or(false)) {
        return 4;
    }
    // Not a 32-bit program under WOW64: as wide as the system, which a 32-bit
    // trainer learns from its own WOW64 state.
    if constexpr (sizeof(void*) == 8) {
        return 8;
    }
    return runsUnderWow64() ? 8 : 4;
}
