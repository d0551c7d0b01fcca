#pragma once

#include "app/StartupServices.h"

#include "common/win32/WindowsApi.h"

#include <functional>

// The startup sequence's system calls on Windows, for the main dialog `dialog`.
class Win32StartupHost final : public StartupHost {
public:
    Win32StartupHost(HWND dialog, std::function<void()> startBackground)
        : dialog_(dialog), startBackground_(std::move(startBackground)) {}

    [[nodiscard]] std::optional<FilePath> createTempFile(const FilePath& directory, std::string_view prefix) override;
    void removeFile(const FilePath& path) override;
    void setWindowTitle(std::string_view text) override;
    void endProcess(int exitCode) override;
    void startBackground() override { startBackground_(); }

private:
    HWND dialog_;
    std::function<void()> startBackground_;
};
