// The file system on Windows: kernel file handles, the module file name, the
// system's temporary and application-data paths and error texts.
#include "common/UniqueHandle.h"
#include "common/win32/SystemErrorText.h"
#include "common/win32/WindowsApi.h"
#include "model/FileSystem.h"

#include <shlobj.h>

#include <algorithm>
#include <limits>
#include <string>

namespace {

using FileHandle = UniqueHandle<HANDLE, &::CloseHandle>;

constexpr DWORD kMaxTransfer = std::numeric_limits<DWORD>::max();

class Win32InputFile final : public InputFile {
public:
    explicit Win32InputFile(HANDLE h) : file_(h) {}

    std::optional<uint64_t> size() override {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file_.get(), &size) || size.QuadPart < 0) {
            return std::nullopt;
        }
        return static_cast<uint64_t>(size.QuadPart);
    }
    bool seek(uint64_t offset) override {
        if (offset > static_cast<uint64_t>(std::numeric_limits<LONGLONG>::max())) {
            return false;
        }
        LARGE_INTEGER to{};
        to.QuadPart = static_cast<LONGLONG>(offset);
        return SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN) != 0;
    }
    size_t read(std::span<std::byte> out) override {
        DWORD got = 0;
        const auto want = static_cast<DWORD>(std::min<size_t>(out.size(), kMaxTransfer));
        if (want == 0 || !ReadFile(file_.get(), out.data(), want, &got, nullptr)) {
            return 0;
        }
        return got;
    }

private:
    FileHandle file_;
};

class Win32OutputFile final : public OutputFile {
public:
    Win32OutputFile(HANDLE h, DWORD& lastError) : file_(h), lastError_(lastError) {}

    bool write(std::span<const std::byte> in) override {
        while (!in.empty()) {
            DWORD put = 0;
            const auto want = static_cast<DWORD>(std::min<size_t>(in.size(), kMaxTransfer));
            if (!WriteFile(file_.get(), in.data(), want, &put, nullptr)) {
                lastError_ = GetLastError();
                return false;
            }
            if (put == 0) {
                lastError_ = ERROR_WRITE_FAULT;
                return false;
            }
            in = in.subspan(put);
        }
        return true;
    }
    bool flush() override {
        if (!FlushFileBuffers(file_.get())) {
            lastError_ = GetLastError();
            return false;
        }
        return true;
    }
    bool close() override {
        if (!file_) {
            lastError_ = ERROR_INVALID_HANDLE;
            return false;
        }
        if (!CloseHandle(file_.release())) {
            lastError_ = GetLastError();
            return false;
        }
        return true;
    }

private:
    FileHandle file_;
    DWORD& lastError_;
};

std::wstring environmentVariable(const wchar_t* name) {
    const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) {
        return {};
    }
    std::wstring value(needed, L'\0');
    const DWORD n = GetEnvironmentVariableW(name, value.data(), needed);
    if (n == 0 || n >= needed) {
        return {};
    }
    value.resize(n);
    return value;
}

// The shell's answer, for a process started without APPDATA in its environment.
// Asked of a shell32 loaded here, so that every other start of the trainer
// stays without shell32 and the many libraries it loads.
std::wstring shellAppDataFolder() {
    using GetFolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    const HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (shell == nullptr) {
        return {};
    }
    std::wstring path;
    const FARPROC proc = GetProcAddress(shell, "SHGetFolderPathW");
    if (proc != nullptr) {
        const auto getFolderPath = reinterpret_cast<GetFolderPath>(reinterpret_cast<void (*)()>(proc));
        wchar_t buffer[MAX_PATH] = {};
        if (SUCCEEDED(getFolderPath(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer))) {
            path = buffer;
        }
    }
    FreeLibrary(shell);
    return path;
}

class Win32FileSystem final : public FileSystem {
public:
    std::unique_ptr<InputFile> openShared(const FilePath& path) override {
        // Others keep reading and writing: the running executable is open already.
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            lastError_ = GetLastError();
            return nullptr;
        }
        return std::make_unique<Win32InputFile>(h);
    }
    std::unique_ptr<OutputFile> create(const FilePath& path) override {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            lastError_ = GetLastError();
            return nullptr;
        }
        return std::make_unique<Win32OutputFile>(h, lastError_);
    }
    FilePath modulePath() override {
        // Grow the buffer until the name fits, rather than cut a long path at MAX_PATH.
        std::wstring buffer(MAX_PATH + 1, L'\0');
        for (;;) {
            const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
            if (n == 0) {
                lastError_ = GetLastError();
                return {};
            }
            if (n < buffer.size()) {
                buffer.resize(n);
                return FilePath(std::move(buffer));
            }
            if (buffer.size() >= 32768) {
                lastError_ = ERROR_INSUFFICIENT_BUFFER;
                return {};
            }
            buffer.resize(buffer.size() * 2);
        }
    }
    FilePath temporaryPath() override {
        // First the length it needs (with the terminator), then the path.
        const DWORD needed = GetTempPathW(0, nullptr);
        if (needed == 0) {
            lastError_ = GetLastError();
            return {};
        }
        std::wstring buffer(needed, L'\0');
        const DWORD n = GetTempPathW(needed, buffer.data());
        if (n == 0 || n >= needed) {
            lastError_ = n == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
            return {};
        }
        buffer.resize(n);
        return FilePath(std::move(buffer));
    }
    bool createDirectory(const FilePath& path) override {
        if (!CreateDirectoryW(path.c_str(), nullptr)) {
            lastError_ = GetLastError();
            return false;
        }
        return true;
    }
    bool replaceFile(const FilePath& from, const FilePath& to) override {
        // Through to the disk before it returns: a crash after it finds the new file whole.
        if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            lastError_ = GetLastError();
            return false;
        }
        return true;
    }
    bool removeFile(const FilePath& path) override {
        if (!DeleteFileW(path.c_str())) {
            lastError_ = GetLastError();
            return false;
        }
        return true;
    }
    FilePath applicationDataPath() override {
        std::wstring path = environmentVariable(L"APPDATA");
        if (path.empty()) {
            path = shellAppDataFolder();
        }
        while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) {
            path.pop_back();
        }
        return FilePath(std::move(path));
    }
    std::string lastErrorText() override { return systemErrorText(lastError_); }

private:
    DWORD lastError_ = ERROR_SUCCESS;
};

} // namespace

std::unique_ptr<FileSystem> systemFileSystem() {
    return std::make_unique<Win32FileSystem>();
}
