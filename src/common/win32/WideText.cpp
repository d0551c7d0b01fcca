/*
 * Converts between UTF-8 and UTF-16 with two Win32 calls each way: the first measures, the second
 * fills a string of that size.
 */
#include "common/win32/WideText.h"

#include "common/win32/WindowsApi.h"

std::wstring wide(std::string_view utf8Text) {
    // The call fails on a zero length, so empty text returns early.
    if (utf8Text.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8Text.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), size, nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), size, out.data(), n);
    return out;
}

std::string utf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    // The explicit length keeps a terminator out of n: L"é" gives 2.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}
