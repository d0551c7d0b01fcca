#pragma once

#include "model/FilePath.h"

#include <optional>
#include <string>
#include <string_view>

enum class ColumnAlign { Left, Right };

// The main window's list as the startup sequence prepares it: its columns and
// the image list of its row icons, in the pixels of the display it is on.
class ListSetup {
public:
    virtual ~ListSetup() = default;
    // The dots per inch of the list's display (96 at 100 % scaling).
    [[nodiscard]] virtual int dotsPerInch() = 0;
    [[nodiscard]] virtual int clientWidth() = 0;
    virtual void insertColumn(int index, std::string_view heading, ColumnAlign align, int widthPixels) = 0;
    // Appends icon resource `iconId` at `sizePixels` square to the row image
    // list, creating the list at that size on first use; returns the icon's index.
    virtual int appendRowIcon(int iconId, int sizePixels) = 0;
    // Makes the row image list the list's small-icon list.
    virtual void attachRowIcons() = 0;
};

// What else the startup sequence asks of the system and the main window.
class StartupHost {
public:
    virtual ~StartupHost() = default;
    // A new empty file with a unique name made of `prefix` and a number, in `directory`.
    [[nodiscard]] virtual std::optional<FilePath> createTempFile(const FilePath& directory, std::string_view prefix) = 0;
    virtual void removeFile(const FilePath& path) = 0;
    virtual void setWindowTitle(std::string_view text) = 0;
    // Ends the process with `exitCode` (at once, in the running program).
    virtual void endProcess(int exitCode) = 0;
    // Opens the hotkey keyboard on the main window, then starts the hotkey
    // thread, the passes and the process watcher, in that order.
    virtual void startBackground() = 0;
};
