/*
 * Finds, reads and operates the windows of another process through enumeration and window
 * messages. A search walks the top-level windows, keeps the visible ones of one process id and
 * tells dialogs apart by the controls they hold. Nothing is remembered between calls: each search
 * enumerates afresh, so the waiting functions repeat a finder or a visibility check through
 * pollFor. Text requests are sent with a time limit and clicks are posted, so a window that is
 * slow to answer does not hold the caller for good.
 */
#include "e2e/RemoteWindows.h"

#include "e2e/Polling.h"

#include <utility>

namespace e2e {

namespace {

// Applies to one message. windowText sends two, so a slow window can hold it for up to twice this
// time.
constexpr UINT kAnswerTimeoutMs = 3000;
constexpr int kEntryListId = 1002;
constexpr int kEditNowId = 1095;

std::wstring className(HWND window) {
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    // GetClassNameW returns 0 on failure, which gives an empty name here and so matches no class.
    return {name, static_cast<size_t>(length > 0 ? length : 0)};
}

bool isDialog(HWND window) {
    return className(window) == L"#32770";
}

BOOL CALLBACK collectChild(HWND child, LPARAM found) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
    return TRUE;
}

std::vector<HWND> childrenOf(HWND parent) {
    std::vector<HWND> children;
    // EnumChildWindows also descends into the children of children, so the result is a flat list
    // of the whole subtree.
    EnumChildWindows(parent, collectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

struct WindowSearch {
    DWORD processId = 0;
    bool dialogsOnly = false;
    std::vector<HWND> found;
};

BOOL CALLBACK collectTopWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.processId && IsWindowVisible(window) && (!search.dialogsOnly || isDialog(window))) {
        search.found.push_back(window);
    }
    return TRUE;
}

std::vector<HWND> visibleTopWindowsOf(DWORD processId, bool dialogsOnly) {
    WindowSearch search{processId, dialogsOnly, {}};
    EnumWindows(collectTopWindow, reinterpret_cast<LPARAM>(&search));
    // A member of a local is not moved by itself on return; without std::move the vector would be
    // copied.
    return std::move(search.found);
}

} // namespace

void useWineWindowsWithoutManager() {
    // Xvfb runs no window manager. Wine then waits up to 2 s for one at every
    // window it hides (each closed box, each ended program) and draws no
    // frames or captions. Unmanaged, Wine draws them itself and waits for
    // nobody; it reads this for the programs started afterwards.
    for (const wchar_t* name : {L"Managed", L"Decorated"}) {
        // The size is in bytes and counts the terminating zero: "N" is two wide characters, 4
        // bytes.
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", name, REG_SZ, L"N", 2 * sizeof(wchar_t));
    }
}

std::string windowText(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &length)) {
        return {};
    }
    // WM_GETTEXT takes the buffer size with the terminating zero but answers without it: for a
    // length of 5 the buffer holds 6, and the resize below cuts it to the 5 copied.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &copied)) {
        return {};
    }
    text.resize(static_cast<size_t>(copied));
    return utf8(text);
}

bool setWindowText(HWND window, std::string_view text) {
    const std::wstring w = wide(text);
    DWORD_PTR result = 0;
    // Two conditions: the message was answered in time, and the answer itself says that the text
    // was set.
    return SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()), SMTO_ABORTIFHUNG,
                               kAnswerTimeoutMs, &result) != 0 &&
           result != 0;
}

bool clickButton(HWND button) {
    // True means the click is queued, not that it has been handled; the caller has to wait for its
    // effect.
    return button != nullptr && PostMessageW(button, BM_CLICK, 0, 0) != 0;
}

bool isVisible(HWND window) {
    return window != nullptr && IsWindow(window) && IsWindowVisible(window);
}

std::vector<HWND> visibleDialogsOf(DWORD processId) {
    return visibleTopWindowsOf(processId, true);
}

HWND findMainWindow(DWORD processId) {
    for (HWND dialog : visibleDialogsOf(processId)) {
        if (GetDlgItem(dialog, kEntryListId) != nullptr) {
            return dialog;
        }
    }
    return nullptr;
}

HWND findHotkeyDialog(DWORD processId) {
    for (HWND dialog : visibleDialogsOf(processId)) {
        if (GetDlgItem(dialog, kEditNowId) != nullptr) {
            return dialog;
        }
    }
    return nullptr;
}

std::optional<DialogView> findBox(DWORD processId) {
    for (HWND dialog : visibleDialogsOf(processId)) {
        // A box is recognised by exclusion: a dialog holding neither the entry list nor the hotkey
        // dialog's control.
        if (GetDlgItem(dialog, kEntryListId) != nullptr || GetDlgItem(dialog, kEditNowId) != nullptr) {
            continue;
        }
        DialogView view{dialog, windowText(dialog), {}};
        for (HWND child : childrenOf(dialog)) {
            // Icon statics carry their resource id as text.
            if (className(child) != L"Static" || (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
                continue;
            }
            const std::string text = windowText(child);
            if (!text.empty()) {
                // Non-empty texts are joined in enumeration order: "A", "" and "B" become "A\nB",
                // with no newline at either end.
                view.text += (view.text.empty() ? "" : "\n") + text;
            }
        }
        return view;
    }
    return std::nullopt;
}

std::optional<DialogView> waitForBox(DWORD processId, std::chrono::milliseconds timeout) {
    return pollFor(timeout, [&] { return findBox(processId); });
}

HWND waitForMainWindow(DWORD processId, std::chrono::milliseconds timeout) {
    return pollFor(timeout, [&] { return findMainWindow(processId); });
}

bool waitGone(HWND window, std::chrono::milliseconds timeout) {
    return pollFor(timeout, [&] { return !isVisible(window); });
}

bool pressOk(const DialogView& box, std::chrono::milliseconds timeout) {
    // Without an OK button GetDlgItem gives null, clickButton refuses it, and the wait is skipped
    // instead of running out.
    return clickButton(GetDlgItem(box.window, IDOK)) && waitGone(box.window, timeout);
}

HWND findTopWindow(DWORD processId) {
    const std::vector<HWND> windows = visibleTopWindowsOf(processId, false);
    return windows.empty() ? nullptr : windows.front();
}

bool focusWindow(HWND window, std::chrono::milliseconds timeout) {
    // Without a window manager nothing hands out the focus: ask for it until it is there.
    return pollFor(timeout, [&] {
        // Checked before asking, so success is reported once the window really is in front,
        // whatever SetForegroundWindow returned.
        if (GetForegroundWindow() == window) {
            return true;
        }
        SetForegroundWindow(window);
        return false;
    });
}

} // namespace e2e
