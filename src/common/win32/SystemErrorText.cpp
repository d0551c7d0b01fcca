/*
 * Has Windows allocate the message for an error code, trims its tail and returns a UTF-8 copy.
 */
#include "common/win32/SystemErrorText.h"

#include "common/win32/WideText.h"

#include <string_view>

std::string systemErrorText(DWORD code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the buffer argument receives a pointer, hence the cast; IGNORE_INSERTS
    // leaves sequences such as %1 alone, as no arguments are passed.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                   reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring_view message = n == 0 ? std::wstring_view() : std::wstring_view(text, n);
    // The messages end in "\r\n"; a text that goes into a line (a title) must not.
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
        message.remove_suffix(1);
    }
    std::string out = utf8(message);
    // The view points into this buffer, so free it only after the conversion.
    LocalFree(text);
    return out;
}
