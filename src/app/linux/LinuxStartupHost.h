#pragma once

#include "app/StartupServices.h"

#include <functional>

class WindowTitle;

// What the startup sequence asks of the system in trainer-run: temporary
// files made by mkstemp (never a name another program could have taken in
// between), the title into the view, and the background threads through the
// runtime. The process does not end here: the sequence says it did not
// start, and the caller decides what follows (a launcher still has a game to wait for).
class LinuxStartupHost final : public StartupHost {
public:
    LinuxStartupHost(WindowTitle& title, std::function<void()> startBackground)
        : title_(title), startBackground_(std::move(startBackground)) {}

    [[nodiscard]] std::optional<FilePath> createTempFile(const FilePath& directory, std::string_view prefix) override;
    void removeFile(const FilePath& path) override;
    void setWindowTitle(std::string_view text) override;
    void endProcess(int) override {}
    void startBackground() override { startBackground_(); }

private:
    WindowTitle& title_;
    std::function<void()> startBackground_;
};
