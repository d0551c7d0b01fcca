#include "app/win32/Win32StartupHost.h"

#include "common/win32/WideText.h"

std::optional<FilePath> Win32StartupHost::createTempFile(const FilePath& directory, std::string_view prefix) {
    wchar_t name[MAX_PATH + 1] = {}; // 261 characters: the longest path and its terminator
    if (GetTempFileNameW(directory.c_str(), wide(prefix).c_str(), 0, name) == 0) {
        return std::nullopt;
    }
    return FilePath(std::wstring(name));
}

void Win32StartupHost::removeFile(const FilePath& path) {
    DeleteFileW(path.c_str());
}

void Win32StartupHost::setWindowTitle(std::string_view text) {
    SetWindowTextW(dialog_, wide(text).c_str());
}

void Win32StartupHost::endProcess(int exitCode) {
    ExitProcess(static_cast<UINT>(exitCode));
}
