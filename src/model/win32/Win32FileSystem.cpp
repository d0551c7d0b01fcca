// The file system on Windows: kernel file handles, the module file name and
// the system's temporary path and error texts.
#include "common/UniqueHandle.h"
#include "common/win32/SystemErrorText.h"
#include "common/win32/WindowsApi.h"
#include "model/FileSystem.h"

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

class Win32FileSystem final : public FileSystem {
public:
    std::unique_ptr<InputFile> openShared(const std::filesystem::path& path) override {
        // Others keep reading and writing: the running executable is open already.
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            lastError_ = GetLastError();
            return nullptr;
        }
        return std::make_unique<Win32InputFile>(h);
    }
    std::unique_ptr<OutputFile> create(const std::filesystem::path& path) override {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            lastError_ = GetLastError();
            return nullptr;
        }
        return std::make_unique<Win32OutputFile>(h, lastError_);
    }
    std::filesystem::path modulePath() override {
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
                return buffer;
            }
            if (buffer.size() >= 32768) {
                lastError_ = ERROR_INSUFFICIENT_BUFFER;
                return {};
            }
            buffer.resize(buffer.size() * 2);
        }
    }
    std::filesystem::path temporaryPath() override {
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
        return buffer;
    }
    bool createDirectory(const std::filesystem::path& path) override {
        if (!CreateDirectoryW(path.c_str(), nullptr)) {
            lastError_ = GetLastError();
            return false;
        }
        return true;
    }
    std::string lastErrorText() override { return systemErrorText(lastError_); }

private:
    DWORD lastError_ = ERROR_SUCCESS;
};

} // namespace

std::unique_ptr<FileSystem> systemFileSystem() {
    return std::make_unique<Win32FileSystem>();
}
