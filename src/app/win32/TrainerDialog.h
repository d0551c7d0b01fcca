#pragma once

#include "app/win32/ListViewRows.h"
#include "app/win32/StatusBar.h"
#include "app/win32/UiQueue.h"
#include "app/win32/ValueBoxMirror.h"
#include "app/win32/Win32MessageBoxes.h"

#include "common/win32/WindowsApi.h"

#include <memory>

class TrainerRuntime;

// The main window (template 102): the entry list, the value box and its
// label, the set-value and set-hotkey buttons, the About item of the system
// menu, and a status line that appears under them when there is something to
// say. Its initialisation runs the startup sequence.
class TrainerDialog {
public:
    explicit TrainerDialog(TrainerRuntime& runtime);
    ~TrainerDialog();
    TrainerDialog(const TrainerDialog&) = delete;
    TrainerDialog& operator=(const TrainerDialog&) = delete;

    // Runs the dialog modally; returns when it ends (OK: Enter; Cancel: Esc or the close box).
    INT_PTR run();

private:
    static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);

    BOOL onInitDialog();
    bool onSysCommand(WPARAM command);
    bool onPaint();
    void onSetValue();
    void onSetHotkey();
    void onItemChanged();
    void onValueChanged();
    void end(int result);
    [[nodiscard]] int firstSelectedRow() const;

    TrainerRuntime& runtime_;
    HWND window_ = nullptr;
    HICON icon_ = nullptr; // shared resource icon: not destroyed

    UiQueue queue_;
    std::unique_ptr<Win32MessageBoxes> boxes_; // owned by this window
    std::unique_ptr<ListViewRows> entryList;
    std::unique_ptr<ValueBoxMirror> valueBox_;
    std::unique_ptr<StatusBar> statusBar_;
};
