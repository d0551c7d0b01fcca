#pragma once

#include "app/KeptBindings.h"
#include "app/win32/UiQueue.h"
#include "app/win32/Win32MessageBoxes.h"
#include "common/win32/Win32TickClock.h"
#include "engine/HotkeyPoller.h"
#include "input/PadPoller.h"
#include "input/win32/DirectInputKeyboard.h"
#include "input/win32/XInputPads.h"
#include "model/CodePage.h"
#include "model/FileSystem.h"
#include "model/Trainer.h"

#include "common/win32/WindowsApi.h"

#include <memory>
#include <string>

class HotkeyThread;
class PassesThread;
class WatcherParts;

// Everything that lives as long as the program: the model, the code page, the
// keyboard and game controllers of the hotkeys, the binding being edited, and
// the background threads once they run. Members are destroyed in reverse
// order, so the threads stop before anything they use goes.
class TrainerRuntime {
public:
    TrainerRuntime();
    ~TrainerRuntime();
    TrainerRuntime(const TrainerRuntime&) = delete;
    TrainerRuntime& operator=(const TrainerRuntime&) = delete;

    // Opens the hotkey keyboard on `dialog`, then starts the hotkey thread, the
    // passes and the process watcher. User-interface thread.
    void startBackground(HWND dialog, Win32MessageBoxes& dialogBoxes, UiQueue& queue);
    // Stops the threads and waits for them while still carrying out what they
    // send to the user-interface thread (a box of the watcher enables and
    // disables the main window that way). User-interface thread.
    void stopBackground();

    std::unique_ptr<CodePage> codePage = systemCodePage();
    std::unique_ptr<FileSystem> files = systemFileSystem();
    std::string appName; // the executable's base name: the keyboard boxes' caption
    Trainer trainer;
    Win32TickClock clock;
    DirectInputKeyboard keyboard;
    XInputPads pads; // shared by the hotkey thread and the capture runs
    Win32MessageBoxes unownedBoxes{nullptr};
    HotkeyPoller hotkeyPoller;
    PadPoller hotkeyPads{pads}; // the hotkey thread's
    HotkeyBinding hotkeyCapture; // the binding being edited by the hotkey dialog
    KeptBindings keptBindings{*files, keptBindingsDirectory(*files)};

private:
    Win32MessageBoxes* watcherBoxes_ = nullptr; // the main window's boxes, which the watcher's exit box uses
    std::unique_ptr<WatcherParts> watcher_;
    std::unique_ptr<HotkeyThread> hotkeyThread_;
    std::unique_ptr<PassesThread> passesThread_;
};
