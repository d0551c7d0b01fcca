#pragma once

#include "common/win32/WindowsApi.h"

// Cancels the dialogs and boxes that the calling thread shows over `owner`
// (the hotkey dialog, the About box, a box of an action), innermost first, as
// their Cancel would. Each runs a modal loop above the owner's own: the owner
// can end only once they have returned.
void cancelOwnedDialogs(HWND owner);
