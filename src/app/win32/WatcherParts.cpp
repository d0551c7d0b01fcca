#include "app/win32/WatcherParts.h"

#include "common/win32/WideText.h"

void PostedWindowTitle::setTitle(std::string_view text) {
    queue_.post([window = window_, title = wide(text)] { SetWindowTextW(window, title.c_str()); });
}

WatcherParts::WatcherParts(Trainer& trainer, HWND dialog, Win32MessageBoxes& dialogBoxes, UiQueue& queue)
    : searches_(system_, systemQuery_, trainer), title_(dialog, queue),
      thread_(WatcherServices{trainer, searches_, title_, dialogBoxes, &dialogBoxes, pause_}) {}
