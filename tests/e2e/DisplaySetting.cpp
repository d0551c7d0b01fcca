/*
 * Reads, writes and removes a single DWORD value under the current user's registry key, so that a
 * caller can save the setting, change it and later hand the saved optional back, absence included.
 */
#include "e2e/DisplaySetting.h"

namespace e2e {
namespace {

constexpr const wchar_t* kDesktopKey = L"Control Panel\\Desktop";
constexpr const wchar_t* kLogPixels = L"LogPixels";

} // namespace

std::optional<DWORD> logPixels() {
    DWORD value = 0;
    DWORD size = sizeof value;
    // A value of another type fails the filter and counts as no setting.
    if (RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

void setLogPixels(std::optional<DWORD> value) {
    if (value) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, REG_DWORD, &*value, sizeof *value);
    } else {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels);
    }
}

} // namespace e2e
