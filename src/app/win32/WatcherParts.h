#pragma once

#include "app/win32/UiQueue.h"
#include "app/win32/Win32MessageBoxes.h"
#include "process/ProcessWalkSearches.h"
#include "process/WalkPause.h"
#include "process/WatcherThread.h"
#include "process/WatcherWindow.h"
#include "process/win32/Win32ProcessSystem.h"
#include "process/win32/Win32SystemQuery.h"

#include "common/win32/WindowsApi.h"

class Trainer;

// The main window's title as the watcher sets it: posted to the user-interface
// thread, never sent, so the watcher never waits for that thread.
class PostedWindowTitle final : public WindowTitle {
public:
    PostedWindowTitle(HWND window, UiQueue& queue) : window_(window), queue_(queue) {}
    void setTitle(std::string_view text) override;

private:
    HWND window_;
    UiQueue& queue_;
};

// The process watcher with the Win32 services it runs on, started at construction.
class WatcherParts {
public:
    WatcherParts(Trainer& trainer, HWND dialog, Win32MessageBoxes& dialogBoxes, UiQueue& queue);
    void requestStop() { thread_.requestStop(); }

private:
    Win32ProcessSystem system_;
    Win32SystemQuery systemQuery_;
    ProcessWalkSearches searches_;
    PostedWindowTitle title_;
    StoppableSleep pause_;
    WatcherThread thread_; // last: stops and joins before the services it uses go
};
