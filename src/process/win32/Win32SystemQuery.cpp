#include "process/win32/Win32SystemQuery.h"

#include "common/UniqueHandle.h"
#include "common/win32/WindowsApi.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

static_assert(sizeof(OSVERSIONINFOEXA) == 156 && sizeof(OSVERSIONINFOA) == 148);

LONG closeKey(HKEY key) { return RegCloseKey(key); }
using RegistryKey = UniqueHandle<HKEY, &closeKey>;

// The service pack field is NUL-terminated, but never trust that of a fixed field.
std::string fieldText(const char* field, size_t size) { return {field, std::find(field, field + size, '\0')}; }

// The fields both record forms share.
template <typename Info>
void copyBaseFields(const Info& info, VersionRecord& record) {
    record.majorVersion = info.dwMajorVersion;
    record.minorVersion = info.dwMinorVersion;
    record.buildNumber = info.dwBuildNumber;
    record.platformId = info.dwPlatformId;
    record.servicePack = fieldText(info.szCSDVersion, sizeof info.szCSDVersion);
}

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);

// GetVersionExA answers at most the newest system the executable's manifest
// declares (8 for a program that declares none), and so would name today's
// systems after an older one. The kernel's own call tells the numbers as they
// are; it is looked up at run time, so the runtime imports nothing from ntdll.
void takeKernelNumbers(VersionRecord& record) {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const FARPROC found = ntdll != nullptr ? GetProcAddress(ntdll, "RtlGetVersion") : nullptr;
    if (found == nullptr || record.platformId != VER_PLATFORM_WIN32_NT) {
        return;
    }
    const auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<std::uintptr_t>(found));
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (rtlGetVersion(&info) != 0) { // an NTSTATUS: 0 is success
        return;
    }
    record.majorVersion = info.dwMajorVersion;
    record.minorVersion = info.dwMinorVersion;
    record.buildNumber = info.dwBuildNumber;
}

} // namespace

bool Win32SystemQuery::queryVersion(VersionRecordKind kind, VersionRecord& record) {
    // GetVersionExA is deprecated for the answer it gives programs without a
    // manifest; the kernel's numbers replace its version and build below.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (kind == VersionRecordKind::Extended) {
        OSVERSIONINFOEXA info = {};
        info.dwOSVersionInfoSize = sizeof info;
        if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) {
            return false;
        }
        record.suiteMask = info.wSuiteMask;
        record.productType = info.wProductType;
        copyBaseFields(info, record);
        takeKernelNumbers(record);
        return true;
    }
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info)) {
        return false;
    }
#pragma GCC diagnostic pop
    copyBaseFields(info, record);
    takeKernelNumbers(record);
    return true;
}

std::optional<std::string> Win32SystemQuery::machineString(std::string_view keyPath, std::string_view valueName,
                                                           uint32_t bufferBytes) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, std::string(keyPath).c_str(), 0, KEY_QUERY_VALUE, &opened) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    const RegistryKey key(opened);
    std::vector<char> buffer(bufferBytes);
    DWORD size = bufferBytes;
    if (RegQueryValueExA(key.get(), std::string(valueName).c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // A stored string need not end in NUL: take what was written, up to the first NUL.
    return fieldText(buffer.data(), std::min<size_t>(size, buffer.size()));
}
