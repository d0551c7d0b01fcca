/*
 * Collects the calling thread's windows that have the given owner anywhere up their owner chain,
 * then sends each an IDCANCEL command.
 */
#include "app/win32/OwnedDialogs.h"

#include <vector>

namespace {

struct Search {
    HWND owner;
    std::vector<HWND> found;
};

bool ownedBy(HWND window, HWND owner) {
    // Climbing the whole chain also finds a box whose direct owner is itself a dialog over
    // `owner`.
    for (HWND above = GetWindow(window, GW_OWNER); above != nullptr; above = GetWindow(above, GW_OWNER)) {
        if (above == owner) {
            return true;
        }
    }
    return false;
}

BOOL CALLBACK collectOwned(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    if (ownedBy(window, search.owner)) {
        search.found.push_back(window);
    }
    return TRUE;
}

} // namespace

void cancelOwnedDialogs(HWND owner) {
    Search search{owner, {}};
    // In z-order, topmost first: a box over the hotkey dialog ends before the dialog.
    EnumThreadWindows(GetCurrentThreadId(), collectOwned, reinterpret_cast<LPARAM>(&search));
    for (HWND window : search.found) {
        // Cancelling one window may already have destroyed another later in the list.
        if (IsWindow(window)) {
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    }
}
