/*
 * Shows a binding in a modal dialog and lets a capture run record a new one. The run reports
 * through showButtons and setKeysText, which post messages to the window, so handle changes the
 * controls on the dialog's own thread. OK and Cancel both close through end, which stops the run
 * before the window goes.
 */
#include "app/win32/HotkeyDialog.h"

#include "app/res/resource.h"
#include "app/win32/StopWhilePumping.h"
#include "app/win32/TrainerRuntime.h"
#include "common/win32/WideText.h"
#include "input/KeyNames.h"

// poller_ is given runBoxes_, and captureRun_ is given poller_, so these members must stay
// declared in that order.
HotkeyDialog::HotkeyDialog(TrainerRuntime& runtime)
    : runtime_(runtime),
      poller_(runtime.keyboard, runBoxes_, runtime.appName, runtime.hotkeyCapture, *this),
      captureRun_(poller_, runtime.pads, *this, runtime.clock) {}

HotkeyDialog::~HotkeyDialog() = default;

INT_PTR HotkeyDialog::run(HWND owner) {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_HOTKEY_DIALOG), owner, dialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK HotkeyDialog::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<HotkeyDialog*>(lParam)->window_ = window;
    }
    // Messages that come before WM_INITDIALOG, such as WM_SETFONT, find no pointer stored yet and
    // get FALSE.
    auto* self = reinterpret_cast<HotkeyDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    return self != nullptr ? self->handle(message, wParam, lParam) : FALSE;
}

INT_PTR HotkeyDialog::handle(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        editNowButton_ = GetDlgItem(window_, IDC_EDIT_NOW);
        okButton_ = GetDlgItem(window_, IDOK);
        keysEdit_ = GetDlgItem(window_, IDC_KEYS);
        SetWindowTextW(keysEdit_, wide(bindingText(runtime_.hotkeyCapture)).c_str());
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_EDIT_NOW:
            if (HIWORD(wParam) == BN_CLICKED) {
                (void)captureRun_.start(reinterpret_cast<NativeWindow>(window_));
            }
            return TRUE;
        case IDOK:
            if (!captureRun_.running()) {
                end(IDOK);
            }
            return TRUE;
        case IDCANCEL:
            end(IDCANCEL);
            return TRUE;
        default:
            break;
        }
        break;
    case kShowButtons:
        ShowWindow(editNowButton_, wParam != 0 ? SW_SHOW : SW_HIDE);
        ShowWindow(okButton_, wParam != 0 ? SW_SHOW : SW_HIDE);
        return TRUE;
    case kShowKeys: {
        std::string text;
        {
            // Copying first releases the lock before SetWindowTextW, so setKeysText need not wait
            // for the control.
            std::lock_guard lock(keysMutex_);
            text = keysText_;
        }
        SetWindowTextW(keysEdit_, wide(text).c_str());
        return TRUE;
    }
    default:
        break;
    }
    return FALSE;
}

void HotkeyDialog::end(int result) {
    // The run must be over before the dialog's windows go.
    stopWhilePumping([this] { captureRun_.stop(); }, [this] { runBoxes_.closeBoxes(); });
    EndDialog(window_, result);
}

void HotkeyDialog::showButtons(bool visible) {
    PostMessageW(window_, kShowButtons, visible ? 1 : 0, 0);
}

// The text travels in keysText_, not in the message: if "A" and then "B" are set before the first
// message is handled, both messages show "B".
void HotkeyDialog::setKeysText(std::string_view text) {
    {
        std::lock_guard lock(keysMutex_);
        keysText_ = text;
    }
    PostMessageW(window_, kShowKeys, 0, 0);
}
