#pragma once

#include "app/win32/Win32MessageBoxes.h"
#include "input/CapturePoller.h"
#include "input/CaptureThread.h"
#include "input/CaptureView.h"

#include "common/win32/WindowsApi.h"

#include <mutex>
#include <string>

class TrainerRuntime;

// The hotkey capture dialog (template 132): shows the binding being edited
// (runtime.hotkeyCapture) and records a new one in a capture run started by
// "Edit now". The run never outlives the dialog: Esc or the close box stop it
// first; OK is ignored while it goes on (its button is hidden then anyway).
class HotkeyDialog final : public CaptureView {
public:
    explicit HotkeyDialog(TrainerRuntime& runtime);
    ~HotkeyDialog() override;
    HotkeyDialog(const HotkeyDialog&) = delete;
    HotkeyDialog& operator=(const HotkeyDialog&) = delete;

    // Runs the dialog modally over `owner`; IDOK or IDCANCEL.
    INT_PTR run(HWND owner);

    // The capture run's requests; they are posted, never sent (see CaptureView).
    void showButtons(bool visible) override;
    void setKeysText(std::string_view text) override;

private:
    static constexpr UINT kShowButtons = WM_APP + 2;
    static constexpr UINT kShowKeys = WM_APP + 3;

    static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
    void end(int result);

    TrainerRuntime& runtime_;
    HWND window_ = nullptr;
    HWND editNowButton_ = nullptr;
    HWND okButton_ = nullptr;
    HWND keysEdit_ = nullptr;

    std::mutex keysMutex_; // guards keysText_
    std::string keysText_;

    Win32MessageBoxes runBoxes_{nullptr}; // the run's keyboard failures, closable when the dialog ends
    CapturePoller poller_;
    CaptureThread captureRun_; // last: stopped and joined before the rest goes
};
