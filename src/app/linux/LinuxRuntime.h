#pragma once

#include "app/KeptBindings.h"
#include "app/TrainerControl.h"
#include "app/TrainerFile.h"
#include "app/TrainerView.h"
#include "common/posix/SteadyTickClock.h"
#include "engine/HotkeyPoller.h"
#include "input/PadPoller.h"
#include "input/linux/KeyboardNotices.h"
#include "input/linux/LinuxKeyboard.h"
#include "input/linux/SdlGamePads.h"
#include "model/CodePage.h"
#include "model/FileSystem.h"
#include "model/Trainer.h"

#include <cstdio>
#include <memory>
#include <string>

class HotkeyThread;
class PassesThread;
class TerminalThread;
class LinuxWatcher;

// trainer-run's composition root: the model, the view model that stands for
// the main window, the keyboard and game controllers of the hotkeys, the kept
// bindings, and the background threads once they run, as the Windows
// runtime composes them. Members are destroyed in reverse order, so the
// threads stop before anything they use goes. Made and used by the main thread.
class LinuxRuntime {
public:
    // `trainerPath`: the Windows trainer whose package is read; `out`: the terminal view's output.
    LinuxRuntime(const std::string& trainerPath, std::FILE* out);
    ~LinuxRuntime();
    LinuxRuntime(const LinuxRuntime&) = delete;
    LinuxRuntime& operator=(const LinuxRuntime&) = delete;

    // Loads the trainer and starts the threads; false (said in the terminal) when it did not start.
    [[nodiscard]] bool start();
    // Stops every thread and writes the view's last lines.
    void stop();

    // The id of the game's process while one is attached, else 0.
    [[nodiscard]] uint32_t attachedGame() const;

    std::unique_ptr<CodePage> codePage = systemCodePage();
    std::unique_ptr<FileSystem> system = systemFileSystem();
    TrainerFile files;
    TrainerView view{*codePage};
    Trainer trainer;
    SteadyTickClock clock;
    LinuxKeyboard keyboard;
    KeyboardNotices keyboardNotices{view}; // the poller's failures, said for Linux
    SdlGamePads pads; // shared by the hotkey thread and, later, a window's capture runs
    HotkeyPoller hotkeyPoller;
    PadPoller hotkeyPads{pads};
    KeptBindings keptBindings;
    TrainerControl control{trainer, view};

private:
    void startBackground();

    std::FILE* out_;
    std::unique_ptr<TerminalThread> terminal_;
    std::unique_ptr<LinuxWatcher> watcher_;
    std::unique_ptr<HotkeyThread> hotkeyThread_;
    std::unique_ptr<PassesThread> passesThread_;
};
