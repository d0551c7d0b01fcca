#include "process/win32/Win32SystemQuery.h"

#include "common/UniqueHandle.h"
#include "common/win32/WindowsApi.h"

#include <algorithm>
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

} // namespace

bool Win32SystemQuery::queryVersion(VersionRecordKind kind, VersionRecord& record) {
    // GetVersionExA is deprecated because it may lie to programs without a
    // manifest; the description only names the system, so that is acceptable.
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
        return true;
    }
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info)) {
        return false;
    }
#pragma GCC diagnostic pop
    copyBaseFields(info, record);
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
